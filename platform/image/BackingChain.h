// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/image/DiskImage.h"
#include "platform/base/Failure.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// QEMU opens more than the image itself: the files that hold its disk (a VMDK's extents, a qcow2
// data file), which it writes as it writes the image, and the whole chain of backing files below
// it, which it only reads, where it also takes a name such as nbd://host/disk, http://... or
// json:{...} for a connection or another driver's options. A name inside an image is untrusted:
// what QEMU will open is taken from `qemu-img info`, which lists every file of a level's disk and
// opens no backing file, level by level, before QEMU is given the image. Writing, reading and
// Boot Preview take this one decision, and refuse alike.
namespace platform::disk {

struct QemuFiles {
    std::vector<std::filesystem::path> backingFiles;  // nearest first
};

// What QEMU opens for `image` read as `kind` (one that goes throughQemu()), once every level of
// its chain passes: the image's own headers and those of each backing file (refuseByHeaders());
// every file of each level's disk a file beside that level (refuseDiskFileElsewhere()); the image
// no stream-optimized VMDK, which QEMU cannot write into; each backing file an absolute path of
// a regular file of this machine. Throws, naming userPath: Failure 75 for what Vantrel will not
// open; Failure 57 for a backing file that is missing, a chain that loops or is deeper than 16,
// QEMU's reason when it cannot read a level, qemu-img running past its time limit; Failure 53
// naming qemu-img and its package when it is missing.
//
// `alongside`, when given, is a look of QEMU's own that opens the whole chain too, such as qemu-img
// check: it runs on a thread of its own while qemu-img reads the chain, once every file of the
// chain has passed the images' own headers, else after the chain has passed; what it throws is
// thrown once the chain passes.
QemuFiles qemuFilesOf(const std::filesystem::path& image, ImageKind kind, const std::string& userPath,
                      const std::function<void()>& alongside = {});

// "the disk image <image> is a <kind> that QEMU cannot open: <reason>", Failure 57.
Failure qemuCannotOpen(const std::filesystem::path& image, ImageKind kind, const std::string& reason,
                       const std::string& userPath);

}  // namespace platform::disk
