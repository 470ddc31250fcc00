// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/WriterStaging.h"

#include "platform/base/Posix.h"
#include "platform/base/Failure.h"
#include "platform/image/ImageVolume.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform::files {

namespace {

// Reads by position, so the offset that the writer left at the end of the content does not matter.
std::vector<std::uint8_t> contentOf(int fd, const std::string& userPath) {
    struct stat staged {};
    if (::fstat(fd, &staged) != 0) throw Failure::fromErrno(errno, userPath);
    std::vector<std::uint8_t> content(static_cast<std::size_t>(staged.st_size));
    for (std::size_t done = 0; done < content.size();) {
        const ssize_t count = retryInterrupted([&] {
            return ::pread(fd, content.data() + done, content.size() - done, static_cast<off_t>(done));
        });
        // A count of 0 before the measured size is reached sets no errno, so it is reported as EIO
        // rather than looping forever.
        if (count <= 0) throw Failure::fromErrno(count < 0 ? errno : EIO, userPath);
        done += static_cast<std::size_t>(count);
    }
    return content;
}

}  // namespace

// The base is initialised first, so memoryFile() reads userPath before the last initialiser moves
// it away.
VolumeStaging::VolumeStaging(disk::VolumeLocation volume, std::vector<std::string> file,
                             std::string userPath)
    : WriterStaging(memoryFile(userPath)),
      volume_(std::move(volume)),
      file_(std::move(file)),
      userPath_(std::move(userPath)) {}

void VolumeStaging::commit(FileKind /*kind*/) {
    // If reading or replacing throws, fd_ stays open and the base destructor closes it.
    disk::ImageVolume(volume_, userPath_).replace(file_, contentOf(fd_, userPath_));
    closeCommitted();
}

}  // namespace platform::files
