// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/OtherWriters.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::disk {

namespace {

// A process of this user: only those can be emulators that the user started.
bool isUsersProcess(const fs::path& entry) {
    const std::string name = entry.filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) return false;
    struct stat info {};
    return ::stat(entry.c_str(), &info) == 0 && info.st_uid == ::getuid();
}

// The "flags:" line of /proc/<pid>/fdinfo/<fd> is the open flags in octal.
bool openedForWriting(const fs::path& fdinfo) {
    std::ifstream in(fdinfo);
    unsigned flags = 0;
    for (std::string line; std::getline(in, line);)
        if (std::sscanf(line.c_str(), "flags: %o", &flags) == 1) return (flags & O_ACCMODE) != O_RDONLY;
    return false;
}

// The same file under any name: a hard link of the image is the image.
bool isSameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Processes of other users, and those that end meanwhile, are not readable: they are skipped.
bool holdsForWriting(const fs::path& process, const struct stat& image) {
    std::error_code error;
    for (fs::directory_iterator it(process / "fd", error), end; !error && it != end; it.increment(error)) {
        struct stat open {};
        if (::stat(it->path().c_str(), &open) == 0 && isSameFile(open, image) &&
            openedForWriting(process / "fdinfo" / it->path().filename()))
            return true;
    }
    return false;
}

}  // namespace

bool writtenByAnotherProcess(const fs::path& image, const std::vector<int>& helpers) {
    struct stat identity {};
    if (::stat(image.c_str(), &identity) != 0) return false;
    std::vector<std::string> ours = {std::to_string(::getpid())};
    for (const int helper : helpers) ours.push_back(std::to_string(helper));
    std::error_code error;
    for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error))
        if (std::find(ours.begin(), ours.end(), it->path().filename().string()) == ours.end() &&
            isUsersProcess(it->path()) && holdsForWriting(it->path(), identity))
            return true;
    return false;
}

}  // namespace platform::disk
