// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/image/DiskImage.h"

#include <filesystem>
#include <string>

// Where the FAT volume that DOS would call C: lies inside a disk image: a raw image with an MBR
// partition table, a bare FAT volume without one (a "superfloppy"), or either of them inside a
// fixed-size VHD (raw data followed by a 512-byte footer) or on a block device (a card in a
// reader); in the other formats of QEMU's block layer, inside the raw view that QEMU exports of
// the image (ImageExport.h).
namespace platform::disk {

// The active primary FAT partition, else the first primary FAT partition, as DOS assigns C:
// (ImageHeaders.h). An image in one of QEMU's formats is read through its export, once
// qemuFilesOf() (BackingChain.h) has found nothing to refuse in it. Throws, naming userPath, with
// a detail that names the image: Failure 75 for what Vantrel will not open (refuseByHeaders(),
// qemuFilesOf()); Failure 57 for the reason QEMU cannot open it, for the package that is missing
// with the conversion to a raw image, for a volume whose boot sector is not consistent, with what
// is wrong with it. A block device with a partition mounted is Failure 70 (permission denied).
VolumeLocation locateVolume(const std::filesystem::path& image, const std::string& userPath);

}  // namespace platform::disk
