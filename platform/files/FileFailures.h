// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/base/Failure.h"

#include <filesystem>
#include <string>

// Shared by the file operations' units: what a failed system call on a host path means to the
// user who typed `userPath`.
namespace platform::files {

std::filesystem::path folderOf(const std::filesystem::path& host);

// ENOENT is a missing file only when its folder is there; otherwise the path is not found.
Failure failureFor(int error, const std::filesystem::path& host, const std::string& userPath);

}  // namespace platform::files
