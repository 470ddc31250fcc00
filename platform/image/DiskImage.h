// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/fat/FatGeometry.h"
#include "platform/image/ImageHeaders.h"

#include <cstdint>
#include <filesystem>
#include <string>

// Where the FAT volume that DOS would call C: lies inside a disk image: a raw image with an MBR
// partition table, a bare FAT volume without one (a "superfloppy"), or either of them inside a
// fixed-size VHD (raw data followed by a 512-byte footer) or on a block device (a card in a
// reader); in the other formats of QEMU's block layer, inside the raw view that QEMU exports of
// the image (ImageExport.h).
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

// The active primary FAT partition, else the first primary FAT partition, as DOS assigns C:
// (ImageHeaders.h). An image in one of QEMU's formats is read through its export, once
// qemuFilesOf() (BackingChain.h) has found nothing to refuse in it. Throws, naming userPath, with
// a detail that names the image: Failure 75 for what Vantrel will not open (refuseByHeaders(),
// qemuFilesOf()); Failure 57 for the reason QEMU cannot open it, for the package that is missing
// with the conversion to a raw image, for a volume whose boot sector is not consistent, with what
// is wrong with it. A block device with a partition mounted is Failure 70 (permission denied).
VolumeLocation locateVolume(const std::filesystem::path& image, const std::string& userPath);

// The format of `image` by its signatures (kindBySignature()), Device for a block device. Throws
// Failure 57 naming userPath when it cannot be read.
ImageKind kindOf(const std::filesystem::path& image, const std::string& userPath);

// Refuses by its own headers, before anything opens it, an image that QEMU cannot open or that
// Vantrel will not (refusalByHeaders()), and a VMDK whose descriptor names an extent that is no
// file beside it: Failure 75 naming userPath.
void refuseByHeaders(const std::filesystem::path& image, ImageKind kind, const std::string& userPath);

// Where `qemu-img convert -O raw` puts the raw image of `image`: beside it, never over it.
std::filesystem::path rawConversionOf(const std::filesystem::path& image);

// "The disk <device> has a partition mounted on this computer. Unmount it ..., then try again."
std::string mountedMessage(const std::filesystem::path& device);

std::string describe(ImageKind kind);  // "raw disk image", "fixed-size VHD", "qcow2 image", ...
std::string describe(FatType type);    // "FAT12", "FAT16", "FAT32"

}  // namespace platform::disk
