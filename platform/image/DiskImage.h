// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/fat/FatGeometry.h"
#include "platform/image/ImageHeaders.h"

#include <cstdint>
#include <filesystem>
#include <string>

// Disk images as files: their format by their headers, what refuses them before anything opens
// them, and how QEMU names them. Where the FAT volume lies inside one is a VolumeLocation
// (locateVolume(), VolumeLocator.h).
namespace platform::disk {

struct VolumeLocation {
    std::filesystem::path image;
    ImageKind kind = ImageKind::Raw;
    std::uint64_t offset = 0;        // of the volume's boot sector, in bytes
    int partition = 0;               // 1 to 4 in the MBR, 0 for a bare volume
    std::uint8_t partitionType = 0;  // the MBR's type byte, 0 for a bare volume
    FatType fatType = FatType::Fat16;
    std::filesystem::path backingFile;  // an overlay's base image
    std::uint64_t virtualSize = 0;      // of the disk, in bytes
};

// Read and written through QEMU's block layer; QEMU's name of the format.
bool throughQemu(ImageKind kind);
std::string qemuDriver(ImageKind kind);

// The format of `image` by its signatures (kindBySignature()), Device for a block device. Throws
// Failure 57 naming userPath when it cannot be read.
ImageKind kindOf(const std::filesystem::path& image, const std::string& userPath);

// Refuses by its own headers, before anything opens it, an image that QEMU cannot open or that
// Vantrel will not (refusalByHeaders()), and a VMDK whose descriptor names an extent that is no
// file beside it: Failure 75 naming userPath.
void refuseByHeaders(const std::filesystem::path& image, ImageKind kind, const std::string& userPath);

// Each file that holds part of a disk must be a regular file in the image's own folder, where
// QEMU resolves its name, never a file elsewhere that a name in the image chose. Throws Failure 75
// naming userPath.
void refuseDiskFileElsewhere(const std::filesystem::path& image, const std::filesystem::path& file,
                             const std::string& userPath);

// kindOf() and refuseByHeaders() on an image that is open (ImageReader.h).
class ImageReader;
ImageKind kindOf(const ImageReader& reader);
void refuseByHeaders(const ImageReader& reader, const std::filesystem::path& image, ImageKind kind,
                     const std::string& userPath);

// Where `qemu-img convert -O raw` puts the raw image of `image`: beside it, never over it.
std::filesystem::path rawConversionOf(const std::filesystem::path& image);

std::string describe(ImageKind kind);  // "raw disk image", "fixed-size VHD", "qcow2 image", ...
std::string describe(FatType type);    // "FAT12", "FAT16", "FAT32"

}  // namespace platform::disk
