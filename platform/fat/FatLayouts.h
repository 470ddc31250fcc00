// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The FAT layouts as they lie on the disk, each read in one place: the boot sector's BIOS
// parameter block, a folder's 32-byte entry and the long-name slot that shares its size.
namespace platform::disk {

// The fields of a boot sector that say where a volume's parts lie. The 16-bit counts of sectors
// are 0 where the 32-bit ones hold them; the last two are FAT32's.
struct BootSectorFields {
    static constexpr std::size_t kBytes = 512;
    std::uint8_t jump = 0;               // 0
    std::uint16_t bytesPerSector = 0;    // 11
    std::uint8_t sectorsPerCluster = 0;  // 13
    std::uint16_t reservedSectors = 0;   // 14
    std::uint8_t fatCount = 0;           // 16
    std::uint16_t rootEntries = 0;       // 17
    std::uint16_t totalSectors16 = 0;    // 19
    std::uint8_t media = 0;              // 21
    std::uint16_t fatSectors16 = 0;      // 22
    std::uint32_t totalSectors32 = 0;    // 32
    std::uint32_t fatSectors32 = 0;      // 36
    std::uint16_t fat32Flags = 0;        // 40: the active FAT, when mirroring is off
    std::uint32_t fat32RootCluster = 0;  // 44

    static BootSectorFields decode(std::span<const std::uint8_t, kBytes> raw);
};

// A folder's 8.3 entry.
struct DirectoryEntryFields {
    static constexpr std::size_t kBytes = 32;
    std::array<std::uint8_t, 11> name{};  // 0; a first byte of 0x00 ends the folder, 0xE5 is deleted
    std::uint8_t attributes = 0;          // 11
    std::uint16_t firstClusterHigh = 0;   // 20, FAT32's
    std::uint16_t firstClusterLow = 0;    // 26
    std::uint32_t size = 0;               // 28

    static DirectoryEntryFields decode(std::span<const std::uint8_t, kBytes> raw);
};

// One of the entries before an 8.3 entry that hold its long name, 13 UTF-16 units each.
struct LongNameSlotFields {
    static constexpr std::size_t kBytes = 32;
    static constexpr std::size_t kUnits = 13;
    std::uint8_t sequence = 0;  // 0: its number, with 0x40 on the first one stored
    std::uint8_t checksum = 0;  // 13: of the 8.3 name it belongs to
    std::array<char16_t, kUnits> units{};

    static LongNameSlotFields decode(std::span<const std::uint8_t, kBytes> raw);
};

static_assert(DirectoryEntryFields::kBytes == LongNameSlotFields::kBytes);

}  // namespace platform::disk
