// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/image/DiskImage.h"
#include "platform/base/Failure.h"
#include "platform/base/Posix.h"
#include "platform/fat/FatDirectory.h"

#include <filesystem>
#include <string>

namespace platform::disk {

// The volume's bytes in the file of the disk's raw data (the image, a block device, or QEMU's raw
// view of the image): from its boot sector to the end of the disk, a VHD's footer left out.
// Failures are Failure 57 naming userPath and the image.
class ImageBytes : public VolumeBytes {
public:
    ImageBytes(const std::filesystem::path& rawFile, const VolumeLocation& location, std::string userPath);
    ImageBytes(const ImageBytes&) = delete;
    ImageBytes& operator=(const ImageBytes&) = delete;

    std::uint64_t size() const override { return size_; }
    void read(std::uint64_t offset, std::span<std::uint8_t> into) const override;

private:
    Failure fail(const std::string& reason) const;

    std::filesystem::path image_;
    std::string userPath_;
    std::uint64_t offset_;
    FileDescriptor fd_;
    std::uint64_t size_ = 0;
};

}  // namespace platform::disk
