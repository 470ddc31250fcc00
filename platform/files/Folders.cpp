// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/Folders.h"

#include "platform/base/AsciiCase.h"
#include "platform/base/Failure.h"

#include <cerrno>
#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

namespace platform::files {

namespace {

// Follows symbolic links, so a link to a folder counts as one; an entry that cannot be examined
// does not.
bool isKind(const fs::directory_entry& entry, EntryKind kind) {
    std::error_code ignored;
    return kind == EntryKind::Any || entry.is_directory(ignored);
}

// For Any the link itself is looked at, so a dangling link still counts as present.
bool existsAs(const fs::path& path, EntryKind kind) {
    std::error_code ignored;
    return kind == EntryKind::Any ? fs::exists(fs::symlink_status(path, ignored))
                                  : fs::is_directory(path, ignored);
}

}  // namespace

void makeFolders(const fs::path& folder, unsigned mode) {
    std::error_code ignored;
    // Ends the recursion upwards: a relative path runs out to an empty parent, an absolute one
    // reaches a folder that exists. With only a present, a/b/c makes a/b first, then a/b/c.
    if (folder.empty() || fs::is_directory(folder, ignored)) return;
    makeFolders(folder.parent_path(), mode);
    if (::mkdir(folder.c_str(), static_cast<mode_t>(mode)) == 0) return;
    const int error = errno;
    if (error != EEXIST) throw Failure::fromErrno(error, folder.string());
    // Another maker may have won the race; a file in the way is no folder.
    if (!fs::is_directory(folder, ignored)) throw Failure::fromErrno(ENOTDIR, folder.string());
}

std::string entryIgnoringCase(const fs::path& folder, std::string_view name, EntryKind kind) {
    if (existsAs(folder / name, kind)) return std::string(name);
    std::string best;
    std::error_code error;
    // A folder that cannot be read ends the loop without a throw, giving the best match so far or
    // an empty string.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string candidate = it->path().filename().string();
        // The smallest name wins: for readme, README beats Readme because E sorts before e.
        if (equalsIgnoringAsciiCase(candidate, name) && (best.empty() || candidate < best) &&
            isKind(*it, kind))
            best = std::move(candidate);
    }
    return best;
}

}  // namespace platform::files
