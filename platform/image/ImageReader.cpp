// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/ImageReader.h"

#include "platform/image/ImageMessages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform::disk {

// Opens a disk image or block device read-only, takes its size once, and answers reads at byte
// offsets with pread, which moves no shared file position. The constructor looks at the file type
// first, since both the open flags and the way to ask for the size depend on it. The reads are
// bounded by that size; fail() and refuse() return a Failure for the caller to throw.
ImageReader::ImageReader(const std::filesystem::path& image, std::string userPath,
                         const std::filesystem::path& shown)
    : shown_(shown.empty() ? image : shown), userPath_(std::move(userPath)) {
    struct stat info {};
    if (::stat(image.c_str(), &info) != 0) throw fail(std::strerror(errno));
    device_ = S_ISBLK(info.st_mode);
    // The kernel refuses an exclusive open of a disk while a partition of it is mounted.
    fd_.reset(::open(image.c_str(), O_RDONLY | O_CLOEXEC | (device_ ? O_EXCL : 0)));
    if (!fd_.valid() && device_ && errno == EBUSY)
        throw Failure(FailureCode::PermissionDenied, userPath_, mountedMessage(image));
    if (!fd_.valid()) throw fail(std::strerror(errno));
    // stat gives no usable st_size for a block device, so the ioctl asks for it. For a file, fstat
    // asks again through the descriptor, so the size is that of the file actually opened.
    if (device_ ? ::ioctl(fd_.get(), BLKGETSIZE64, &size_) != 0 : ::fstat(fd_.get(), &info) != 0)
        throw fail(std::strerror(errno));
    if (!device_) size_ = static_cast<std::uint64_t>(info.st_size);
}

Sector ImageReader::sectorAt(std::uint64_t offset) const {
    Sector sector{};
    std::size_t done = 0;
    while (done < kSector && offset + done < size_) {
        const ssize_t got = retryInterrupted([&] {
            return ::pread(fd_.get(), sector.data() + done, kSector - done,
                           static_cast<off_t>(offset + done));
        });
        if (got < 0) throw fail(std::strerror(errno));
        // A file cut shorter since it was opened ends before size_; without this the loop would
        // never finish.
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return sector;
}

std::string ImageReader::bytesAt(std::uint64_t offset, std::size_t length) const {
    if (offset >= size_) return {};
    // The test above keeps the subtraction from wrapping: with size_ 1000, offset 900 and length
    // 512, 100 bytes are asked for.
    std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(length, size_ - offset)), '\0');
    const ssize_t got = ::pread(fd_.get(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

Failure ImageReader::fail(const std::string& reason) const {
    return Failure(FailureCode::DeviceIo, userPath_, "the disk image " + shown_.string() + " " + reason);
}

Failure ImageReader::refuse(const std::string& reason) const {
    return Failure(FailureCode::PathFileAccess, userPath_,
                   "the disk image " + shown_.string() + " " + reason);
}

}  // namespace platform::disk
