// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/TempFile.h"

#include "platform/base/Failure.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

std::string numberedName(std::string_view prefix, unsigned number) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%X", number);
    return std::string(prefix) + digits + ".tmp";
}

Failure folderFailure(int error, const fs::path& folder) {
    // The folder itself is what is missing when its file cannot be created.
    if (error == ENOENT) return Failure(FailureCode::PathNotFound, folder.string());
    return Failure::fromErrno(error, folder.string());
}

}  // namespace

fs::path tempDirectory() {
    const char* value = std::getenv("TMPDIR");
    return (value && value[0] != '\0') ? fs::path(value) : fs::path("/tmp");
}

// Like Windows, starts at a number of its own choice and counts on past names that are taken,
// through every number from 1 to the last once.
fs::path createTempFile(const fs::path& folder, std::string_view prefix, unsigned lastNumber) {
    if (lastNumber == 0) throw std::invalid_argument("there are no temporary file names to take");
    const unsigned start = std::random_device{}() % lastNumber;
    for (unsigned step = 0; step < lastNumber; ++step) {
        fs::path candidate = folder / numberedName(prefix, (start + step) % lastNumber + 1);
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST) throw folderFailure(errno, folder);
    }
    throw Failure(FailureCode::PathFileAccess, folder.string(), "every temporary file name is taken");
}

void removeTempFile(const fs::path& file) noexcept { ::unlink(file.c_str()); }

}  // namespace platform
