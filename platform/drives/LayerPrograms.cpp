// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/drives/LayerPrograms.h"

#include "platform/base/XdgFolders.h"
#include "platform/base/Failure.h"
#include "platform/files/Files.h"
#include "platform/files/Folders.h"

#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

fs::path besideRunningProgram(std::string_view name) {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path(name) : self.parent_path() / name;
}

}  // namespace

fs::path userProgramFolder() { return dataHome() / "vantrel" / "bin"; }

fs::path layerProgram(std::string_view name) {
    const fs::path beside = besideRunningProgram(name);
    std::error_code error;
    // The fallback path is returned without a check that a file is there, so the caller may still
    // find nothing to run.
    return fs::is_regular_file(beside, error) ? beside : userProgramFolder() / name;
}

fs::path installLayerProgram(std::string_view name) {
    const fs::path source = besideRunningProgram(name);
    fs::path target = userProgramFolder() / name;
    // Run from the user's folder, the program is already in place, and source and target would be
    // the same file.
    if (source == target) return target;
    files::makeFolders(target.parent_path());
    // The folder has to exist before this copy. The Program kind marks the new file as one to be
    // run.
    files::copyHostFile(source, target, files::AtomicFile::Kind::Program);
    return target;
}

}  // namespace platform
