// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/SpecialFiles.h"

#include "platform/process/ChildWaiting.h"
#include "platform/files/FileFailures.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::files {

namespace {

constexpr int kFrameMs = 16;

mode_t modeOf(const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_mode : 0;
}

int openOrThrow(const fs::path& file, int flags, const std::string& userPath) {
    const int fd = ::open(file.c_str(), flags, 0666);
    if (fd < 0) throw failureFor(errno, file, userPath);
    return fd;
}

// Gives the waiting its turns until `ready` holds or the layer's time limit has run out.
bool waitFor(const std::function<bool()>& ready) {
    ChildWaiting& waiting = childWaiting();
    const std::function<bool()> limitPassed = waiting.startLimit(kChildTimeLimit);
    for (;;) {
        if (ready()) return true;
        if (limitPassed()) return false;
        waiting.idle();
    }
}

Failure nobodyAtTheOtherEnd(const std::string& userPath, const char* otherEnd) {
    return Failure(FailureCode::PathFileAccess, userPath,
                   std::string("it is a FIFO that no program opened for ") + otherEnd + " within " +
                       std::to_string(kChildTimeLimit.count() / 1000) + " seconds");
}

// Opened for writing alone, a FIFO fails with ENXIO while no program reads it.
int openOnceRead(const fs::path& fifo, int flags, const std::string& userPath) {
    int fd = -1;
    const bool opened = waitFor([&] {
        fd = ::open(fifo.c_str(), flags);
        if (fd >= 0) return true;
        if (errno != ENXIO) throw failureFor(errno, fifo, userPath);
        ::poll(nullptr, 0, kFrameMs);
        return false;
    });
    if (!opened) throw nobodyAtTheOtherEnd(userPath, "reading");
    return fd;
}

// Opened for reading alone, a FIFO opens at once and has nothing to read until a program writes
// into it (POLLIN) or has closed it again (POLLHUP).
void awaitWriter(int fd, const std::string& userPath) {
    const bool written = waitFor([&] {
        pollfd fifo{fd, POLLIN, 0};
        return ::poll(&fifo, 1, kFrameMs) > 0 && (fifo.revents & (POLLIN | POLLHUP)) != 0;
    });
    if (written) return;
    ::close(fd);
    throw nobodyAtTheOtherEnd(userPath, "writing");
}

}  // namespace

int openWithoutBlocking(const fs::path& file, int flags, const std::string& userPath) {
    const mode_t mode = modeOf(file);
    if (mode == 0 || S_ISREG(mode) || S_ISDIR(mode)) return openOrThrow(file, flags, userPath);
    if (S_ISSOCK(mode))
        throw Failure(FailureCode::PathFileAccess, userPath,
                      "it is a socket, which is not opened as a file");
    const int access = flags & O_ACCMODE;
    const int fd = S_ISFIFO(mode) && access == O_WRONLY ? openOnceRead(file, flags | O_NONBLOCK, userPath)
                                                        : openOrThrow(file, flags | O_NONBLOCK, userPath);
    if (S_ISFIFO(mode) && access == O_RDONLY) awaitWriter(fd, userPath);
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        throw Failure::fromErrno(error, userPath);
    }
    return fd;
}

}  // namespace platform::files
