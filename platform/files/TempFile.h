// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// GetTempPathA: $TMPDIR when set, else /tmp.
std::filesystem::path tempDirectory();

// The name of a temporary file holds at most four hex digits, as on Windows.
inline constexpr unsigned lastTempFileNumber = 0xFFFF;

// GetTempFileNameA with unique number 0: a new empty file named <prefix><hex>.tmp in `folder`,
// numbered from 1 to `lastNumber`, created exclusively (never an existing file) and readable by
// its owner only.
std::filesystem::path createTempFile(const std::filesystem::path& folder, std::string_view prefix,
                                     unsigned lastNumber = lastTempFileNumber);

// DeleteFile of a temporary file the program made: one that is already gone leaves nothing to do.
void removeTempFile(const std::filesystem::path& file) noexcept;

}  // namespace platform
