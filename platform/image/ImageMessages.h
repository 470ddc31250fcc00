// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

// The reasons why a disk image cannot be opened now that more than one step gives: each asks the
// user to do something, then try again.
namespace platform::disk {

// "The disk <device> has a partition mounted on this computer. Unmount it ..., then try again."
std::string mountedMessage(const std::filesystem::path& device);

// "The disk image <image> is in use by another program. Shut down the machine ..., then try again."
std::string inUseMessage(const std::filesystem::path& image);

}  // namespace platform::disk
