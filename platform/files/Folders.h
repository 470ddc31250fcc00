// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Host folders, as the layer itself makes and searches them (paths taken as they stand).
namespace platform::files {

// Makes `folder` and every missing folder above it; the new ones get `mode` less the umask.
// A Failure names the first folder that could not be made.
void makeFolders(const std::filesystem::path& folder, unsigned mode = 0777);

enum class EntryKind { Any, Folder };

// The entry of `folder` that `name` denotes on FAT: itself if present, else the first entry that
// matches without regard to (ASCII) case in byte order, so that the answer does not depend on the
// directory's order. Empty when there is none.
std::string entryIgnoringCase(const std::filesystem::path& folder, std::string_view name,
                              EntryKind kind = EntryKind::Any);

}  // namespace platform::files
