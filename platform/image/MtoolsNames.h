// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/fat/FatDirectory.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A folder of the volume as mtools is handed it, and which of its entries bear a name. The layer
// matches names ignoring the case of ASCII letters; so does mtools in the C locale, but a step
// whose names are not all ASCII runs in C.UTF-8, where it folds case as Unicode does (Mtools.h).
// A name is handed only where both ways find the one entry meant.
namespace platform::disk {

struct MtoolsFolder {
    std::string path;  // "::/WINDOWS": each component the 8.3 name of one entry of its folder
    std::vector<DirectoryEntry> entries;
    std::vector<DirectoryEntry> deleted;  // which mtools never sees
    // Empty while, case folded as Unicode folds it, each component of the path is the name of
    // one entry alone; else what mtools would find ambiguous on the way here.
    std::string unicodeClash;
};

MtoolsFolder rootFolder(FolderListing listing);
// The folder of `entry`, a folder of `parent` that is handed by its 8.3 name.
MtoolsFolder childFolder(const MtoolsFolder& parent, const DirectoryEntry& entry, FolderListing listing);
std::string pathIn(const MtoolsFolder& folder, std::string_view name);  // "::/WINDOWS/LOGOW.SYS"

// The entries of the folder, trusted or not, whose long or short name is `name`, the case of
// ASCII letters ignored.
std::size_t bearers(const MtoolsFolder& folder, std::string_view name);
// The same as mtools counts them when it is handed `name` in this folder. Throws VolumeFault
// when it would fold case as Unicode does and would not find this folder by its path.
std::size_t mtoolsBearers(const MtoolsFolder& folder, std::string_view name);
std::string ambiguity(const MtoolsFolder& folder, std::string_view name);  // "::/ holds more ..."

}  // namespace platform::disk
