#pragma once

#include "FatGeometry.h"

#include <cstdint>
#include <filesystem>
#include <string>

// Where the FAT volume that DOS would call C: lies inside a disk-image file: a raw image with an
// MBR partition table, a bare FAT volume without one (a "superfloppy"), or either of them inside
// a fixed-size VHD (raw data followed by a 512-byte footer).
namespace platform::disk {

enum class ImageKind { Raw, FixedVhd };

struct VolumeLocation {
    std::filesystem::path image;
    ImageKind kind = ImageKind::Raw;
    std::uint64_t offset = 0;        // of the volume's boot sector, in bytes
    int partition = 0;               // 1 to 4 in the MBR, 0 for a bare volume
    std::uint8_t partitionType = 0;  // the MBR's type byte, 0 for a bare volume
    FatType fatType = FatType::Fat16;
};

// The active primary FAT partition (types 01, 04, 06, 0B, 0C, 0E), else the first primary FAT
// partition, as DOS assigns C:. Throws Failure 57 (device I/O error) naming userPath, with a
// detail that names the image: for images in other formats (dynamic VHD, qcow2, VDI, VMDK, VHDX)
// it names the format and the conversion to a raw image; for a volume whose boot sector is not
// consistent, what is wrong with it.
VolumeLocation locateVolume(const std::filesystem::path& image, const std::string& userPath);

std::string describe(ImageKind kind);  // "raw disk image", "fixed-size VHD"
std::string describe(FatType type);    // "FAT12", "FAT16", "FAT32"

}  // namespace platform::disk
