// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <filesystem>

// The format to name to QEMU for a disk image. A raw image is only ever named raw by the layer's
// own reading of it (an MBR or a FAT volume, DiskImage.h), never because QEMU's probe found no
// other signature: a guest that writes a signature into a raw disk must not turn it into an image
// that reads host files.
namespace platform::emulator {

// "raw", "vpc" (a fixed-size VHD), or what `qemu-img info` finds (qcow2, vdi, vmdk, vhdx, vpc).
// Throws Failure 57 naming userPath with the reason: an image that is neither, a backing file
// that is no file of this machine (QEMU would open a connection for it), or the message of
// qemu-img; Failure 53 naming qemu-img and its package when it is missing.
QString qemuFormatOf(const std::filesystem::path& image, const std::string& userPath);

}  // namespace platform::emulator
