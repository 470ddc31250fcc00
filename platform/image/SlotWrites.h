// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/image/DiskImage.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

// The few bytes of folder entries that the layer writes itself, where mtools has no step for the
// work: what a killed write of ours left is mended so that mtools can finish it (the leftovers of
// ImageVolume). Written through the file of the disk's raw data (the image, a block device or
// QEMU's raw view), while the write's lock is held.
namespace platform::disk {

// Writes `bytes` at `at` from the volume's start. Throws Failure 57 naming userPath and the image
// when they cannot be written.
void writeVolumeBytes(const std::filesystem::path& rawFile, const VolumeLocation& location,
                      std::uint64_t at, std::span<const std::uint8_t> bytes, const std::string& userPath);

}  // namespace platform::disk
