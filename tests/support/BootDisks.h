// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>

// A raw disk image that boots: its MBR's code switches the VGA card to mode 13h and fills the
// screen with one entry of the standard palette, then halts; a FAT16 partition lies behind it.
namespace test_images {

// The standard palette's red, as QEMU shows it (6-bit 42 widened to 8 bits).
inline constexpr std::uint8_t kRedEntry = 4;
inline constexpr std::uint32_t kShownRed = 0xffa80000;

void makeColourBootDisk(const std::filesystem::path& image, std::uint8_t paletteEntry = kRedEntry);

// The same disk whose boot code switches the machine off at once (ACPI, as QEMU's PC has it).
void makePowerOffBootDisk(const std::filesystem::path& image);

}  // namespace test_images
