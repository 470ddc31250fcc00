/*
 * Finds helper programs by name and installs them for the user. Both lookup and installation start
 * from the folder of the running executable, as /proc/self/exe tells it. Lookup falls back to the
 * user's program folder, which is also where installation copies to, so a program installed once
 * is found later when none lies beside the caller.
 */
#include "platform/core/LayerPrograms.h"

#include "platform/core/DosPath.h"
#include "platform/core/Failure.h"
#include "platform/core/Files.h"

#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

fs::path besideRunningProgram(std::string_view name) {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    // When the link cannot be read, the bare name is left, which resolves against the current
    // directory.
    return error ? fs::path(name) : self.parent_path() / name;
}

}  // namespace

fs::path userProgramFolder() { return dataHome() / "vantrel" / "bin"; }

fs::path layerProgram(std::string_view name) {
    const fs::path beside = besideRunningProgram(name);
    std::error_code error;
    return fs::is_regular_file(beside, error) ? beside : userProgramFolder() / name;
}

fs::path installLayerProgram(std::string_view name) {
    const fs::path source = besideRunningProgram(name);
    const fs::path target = userProgramFolder() / name;
    // A program already running from the user's folder would otherwise copy the file onto itself.
    if (source == target) return target;
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (error) throw Failure::fromErrno(error.value(), target.parent_path().string());
    files::copy(source.string(), target.string());
    // Replaces the whole mode with 0755, whatever the copy was given.
    fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec,
                    error);
    if (error) throw Failure::fromErrno(error.value(), target.string());
    return target;
}

}  // namespace platform
