// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/ImageBytes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform::disk {

// Opens the raw data read-only and works out once how many bytes the volume spans; reads then turn
// volume offsets into file offsets by adding the volume's start, and every failure goes through
// one helper that names the image.
ImageBytes::ImageBytes(const std::filesystem::path& rawFile, const VolumeLocation& location,
                       std::string userPath)
    : image_(location.image), userPath_(std::move(userPath)), offset_(location.offset) {
    fd_.reset(::open(rawFile.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd_.valid()) throw fail(std::strerror(errno));
    struct stat info {};
    std::uint64_t diskSize = 0;
    // A block device reports no length in st_size, so the kernel is asked; the comma expression
    // stores a file's length and yields true.
    const bool sized =
        ::fstat(fd_.get(), &info) == 0 &&
        (S_ISBLK(info.st_mode) ? ::ioctl(fd_.get(), BLKGETSIZE64, &diskSize) == 0
                               : (diskSize = static_cast<std::uint64_t>(info.st_size), true));
    if (!sized) {
        throw fail(std::strerror(errno));
    }
    const std::uint64_t footer = location.kind == ImageKind::FixedVhd ? kVhdFooterBytes : 0;
    // Comparing first keeps the unsigned subtraction from wrapping. A fixed VHD of 1049088 bytes
    // with its volume at 32256 gives 1049088 - 32256 - 512 = 1016320.
    size_ = diskSize > offset_ + footer ? diskSize - offset_ - footer : 0;
}

void ImageBytes::read(std::uint64_t offset, std::span<std::uint8_t> into) const {
    std::size_t done = 0;
    while (done < into.size()) {
        // pread may return fewer bytes than asked, so each pass resumes at `done`; it leaves the
        // descriptor's file position alone.
        const ssize_t got = retryInterrupted([&] {
            return ::pread(fd_.get(), into.data() + done, into.size() - done,
                           static_cast<off_t>(offset_ + offset + done));
        });
        if (got < 0) throw fail(std::strerror(errno));
        // Zero means end of file; without this throw the loop would never end.
        if (got == 0) throw fail("ended while it was read");
        done += static_cast<std::size_t>(got);
    }
}

Failure ImageBytes::fail(const std::string& reason) const {
    return Failure(FailureCode::DeviceIo, userPath_, "the disk image " + image_.string() + ": " + reason);
}

}  // namespace platform::disk
