// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/image/DiskImage.h"

#include <filesystem>
#include <string>

// A write into a qcow2 or QED image that was cut short (its daemon killed between allocating a
// cluster and mapping it) leaves that cluster allocated with nothing in it: "leaked", wasted space
// but no harm to the data, which every qemu-img check reports. The next write gives such clusters
// back first. An image with worse damage is not written: a write could spread it.
namespace platform::disk {

// Before a writable export of `image`: qemu-img check, then qemu-img check -r leaks when the check
// finds leaks and nothing worse. Throws Failure 57 naming userPath when the check finds errors,
// or leaks that the repair could not give back. A check that cannot open the image (a machine
// holds its lock) leaves the export to say why.
void repairLeaksBeforeWriting(const std::filesystem::path& image, ImageKind kind,
                              const std::string& userPath);

}  // namespace platform::disk
