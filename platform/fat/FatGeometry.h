// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>

// The layout of a FAT volume as its boot sector declares it, checked for consistency before
// anything reads or writes by it: a tool that trusts a damaged boot sector writes FAT and
// folder sectors where there are none.
namespace platform::disk {

enum class FatType { Fat12 = 12, Fat16 = 16, Fat32 = 32 };  // valued by the bits of a FAT entry

// A volume whose bytes cannot be trusted; what() says what is wrong with it ("its FAT ...").
class VolumeFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FatGeometry {
    FatType type = FatType::Fat16;
    unsigned bytesPerSector = 512;
    unsigned sectorsPerCluster = 1;
    unsigned reservedSectors = 1;
    unsigned fatCount = 2;
    unsigned activeFat = 0;         // the FAT that is read, FAT32's mirroring off
    unsigned rootEntries = 0;       // the fixed root folder of FAT12 and FAT16, 0 on FAT32
    std::uint32_t rootCluster = 0;  // FAT32's root folder, 0 on FAT12 and FAT16
    std::uint64_t fatSectors = 0;   // of each FAT
    std::uint64_t totalSectors = 0;
    std::uint32_t clusters = 0;  // data clusters, numbered 2 to clusters + 1

    std::uint64_t clusterBytes() const noexcept {
        return std::uint64_t{bytesPerSector} * sectorsPerCluster;
    }
    std::uint64_t fatOffset() const noexcept {
        return (reservedSectors + activeFat * fatSectors) * bytesPerSector;
    }
    std::uint64_t rootOffset() const noexcept {
        return (reservedSectors + fatCount * fatSectors) * bytesPerSector;
    }
    std::uint64_t rootSectors() const noexcept {
        return (rootEntries * 32ull + bytesPerSector - 1) / bytesPerSector;
    }
    std::uint64_t dataOffset() const noexcept { return rootOffset() + rootSectors() * bytesPerSector; }
    std::uint64_t clusterOffset(std::uint32_t cluster) const noexcept {
        return dataOffset() + (cluster - 2ull) * clusterBytes();
    }
    bool isCluster(std::uint32_t number) const noexcept { return number >= 2 && number - 2 < clusters; }
};

constexpr std::size_t kBootSectorBytes = 512;

// nullopt when `sector` is no FAT boot sector at all (a partition table, say). Throws
// VolumeFault when it is one whose fields do not agree with each other or with
// `bytesAvailable`, the bytes from the volume's start to the end of its image.
std::optional<FatGeometry> readBootSector(std::span<const std::uint8_t, kBootSectorBytes> sector,
                                          std::uint64_t bytesAvailable);

}  // namespace platform::disk
