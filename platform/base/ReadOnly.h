// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

namespace platform {

inline constexpr const char* kReadOnlyFileSystem = "the file system is read-only";
inline constexpr const char* kReadOnlyFile = "the file is read-only";

// Why the file (or folder) may not be written, as the kernel would say it: a read-only file
// system before the file's own permissions, for every user alike; empty when it may be written.
// Root is not stopped by the permission bits, so for root the bits alone say the file's part.
std::string readOnlyReason(const std::filesystem::path& file);

}  // namespace platform
