// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <filesystem>

// The format to name to QEMU for a disk image. A raw image is only ever named raw by the layer's
// own reading of it (an MBR or a FAT volume, DiskImage.h), never because QEMU's probe found no
// other signature: a guest that writes a signature into a raw disk must not turn it into an image
// that reads host files.
namespace platform::emulator {

// "raw" (a partition table or a FAT volume, or a block device), "vpc" for a fixed-size VHD, or the
// driver of the format that its signature tells (qcow2, qed, vdi, vmdk, vhdx, vpc), once the files
// that QEMU would open for it pass as they must for a write (qemuFilesOf(), BackingChain.h).
// Throws what locateVolume() or qemuFilesOf() throws, with the same words.
QString qemuFormatOf(const std::filesystem::path& image, const std::string& userPath);

}  // namespace platform::emulator
