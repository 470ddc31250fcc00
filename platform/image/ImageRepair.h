// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/image/DiskImage.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// A write into a qcow2 or QED image that was cut short (its daemon killed between allocating a
// cluster and mapping it) leaves that cluster allocated with nothing in it: "leaked", wasted space
// but no harm to the data, which every qemu-img check reports. The next write gives such clusters
// back first. An image with worse damage is not written: a write could spread it.
namespace platform::disk {

// What qemu-img check finds in a qcow2 or QED image before a writable export of it. It writes
// nothing and opens the image's chain as QEMU does: it may run beside the chain's reading once
// every file of the chain has passed (qemuFilesOf(), BackingChain.h). nullopt for another format.
struct CheckFinding {
    int status = -1;
    std::uint64_t errors = 0, leaks = 0;
};
std::optional<CheckFinding> checkBeforeWriting(const std::filesystem::path& image, ImageKind kind,
                                               const std::string& userPath);

// Then qemu-img check -r leaks when the check found leaks and nothing worse. Throws Failure 57
// naming userPath when the check found errors, or leaks that the repair could not give back. A
// check that could not open the image (a machine holds its lock) leaves the export to say why.
void repairLeaksBeforeWriting(const std::filesystem::path& image, ImageKind kind,
                              const std::string& userPath, const std::optional<CheckFinding>& found);

}  // namespace platform::disk
