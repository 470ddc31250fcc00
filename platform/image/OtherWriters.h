// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <vector>

// Emulators that take no lock on their images are known by their open files: a process of the
// user's that has the image open for writing, as /proc shows it.
namespace platform::disk {

// Whether a process of the user's other than this one and `helpers` (this program's own, such as
// its export daemons) has `image` open for writing, under any of its names.
bool writtenByAnotherProcess(const std::filesystem::path& image, const std::vector<int>& helpers);

}  // namespace platform::disk
