// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/ReadOnly.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Asks the kernel with the effective user's rights first, then reads the mode bits for root, whom
// that check does not stop.
std::string readOnlyReason(const std::filesystem::path& file) {
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) {
        if (errno == EROFS) return kReadOnlyFileSystem;
        return errno == EACCES ? kReadOnlyFile : "";
    }
    struct stat info {};
    // Mode 0444 has no write bit for anyone; 0644 has the owner's.
    const bool bitsSayReadOnly = ::stat(file.c_str(), &info) == 0 && (info.st_mode & 0222) == 0;
    return ::geteuid() == 0 && bitsSayReadOnly ? kReadOnlyFile : "";
}

}  // namespace platform
