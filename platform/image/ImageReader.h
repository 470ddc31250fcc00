// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/base/Failure.h"
#include "platform/base/Posix.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace platform::disk {

constexpr std::size_t kSector = 512;
using Sector = std::array<std::uint8_t, kSector>;

// A disk image's file or block device, read by sectors for its headers and its volume's place.
// A block device is opened exclusively: the kernel refuses that while a partition of it is mounted
// (Failure 70). Every other failure is Failure 57 naming userPath and the image.
class ImageReader {
public:
    // `shown` is the image that messages name, when `image` is a view of it.
    ImageReader(const std::filesystem::path& image, std::string userPath,
                const std::filesystem::path& shown = {});

    std::uint64_t size() const noexcept { return size_; }
    bool device() const noexcept { return device_; }

    // Zeros past the end, so that a short file reads as one without any signature.
    Sector sectorAt(std::uint64_t offset) const;
    // What there is of `length` bytes at `offset`.
    std::string bytesAt(std::uint64_t offset, std::size_t length) const;

    Failure fail(const std::string& reason) const;
    // What Vantrel will not open, though it could be read: Failure 75.
    Failure refuse(const std::string& reason) const;

private:
    std::filesystem::path shown_;
    std::string userPath_;
    FileDescriptor fd_;
    std::uint64_t size_ = 0;
    bool device_ = false;
};

}  // namespace platform::disk
