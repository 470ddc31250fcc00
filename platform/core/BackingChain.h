// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// QEMU opens the whole chain of backing files below a disk image, and takes a name such as
// nbd://host/disk, http://... or json:{...} for a connection or another driver's options: a name
// inside an image is untrusted, so the chain is read level by level with `qemu-img info`, which
// opens no backing file, before QEMU is given the image.
namespace platform::disk {

struct BackingChain {
    std::vector<std::filesystem::path> files;      // the backing files, nearest first
    std::optional<std::filesystem::path> missing;  // a local name below the last, no file here
    std::optional<std::string> unreadable;         // qemu-img's reason when it cannot read a level
};

// The chain below `image`, read in `format` (QEMU's name), every file of each level's disk
// checked as refuseDiskFileElsewhere() does. Throws Failure 57 naming userPath when
// a level names a backing file that is not an absolute path of this machine, when the chain is
// deeper than 16, or when qemu-img runs past its time limit; Failure 53 naming qemu-img and its
// package when it is missing. The walk ends at a missing or unreadable level, which it tells.
BackingChain backingChainOf(const std::filesystem::path& image, const std::string& format,
                            const std::string& userPath);

// QEMU writes the files that hold a disk as it writes the image: a VMDK's extents, a qcow2 data
// file. Each must be a regular file in the image's own folder, where QEMU resolves their names,
// never a file elsewhere that a name in the image chose. Throws Failure 75 naming userPath.
void refuseDiskFileElsewhere(const std::filesystem::path& image, const std::filesystem::path& file,
                             const std::string& userPath);

// QEMU's name of the format that `qemu-img info` finds in `image` ("raw" when it finds no other),
// failing as backingChainOf() does and with qemu-img's message when it cannot read it.
std::string probedFormatOf(const std::filesystem::path& image, const std::string& userPath);

}  // namespace platform::disk
