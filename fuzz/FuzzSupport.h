// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

// What the fuzz targets share: one private folder per run that stands in for the user's
// folders, and the input written to a file there.
namespace fuzzing {

// Made once in $TMPDIR, with XDG_DATA_HOME, XDG_CONFIG_HOME and TMPDIR inside it and an empty
// drive C:. libFuzzer ends without exit handlers, so whoever sets TMPDIR removes it.
const std::filesystem::path& sandbox();

// Writes `bytes` as the whole content of `file` (below the sandbox).
void writeFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

// The Qt application that picture and help targets need, on the offscreen platform.
void ensureApplication();

}  // namespace fuzzing
