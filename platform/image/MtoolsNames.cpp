// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/MtoolsNames.h"

#include "platform/base/AsciiCase.h"
#include "platform/fat/FatNames.h"

#include <algorithm>
#include <utility>

namespace platform::disk {

namespace {

// Counts how many entries of a folder bear a name, under ASCII or Unicode case folding, and builds
// the paths that mtools is handed. rootFolder() starts a path and childFolder() extends it by one
// 8.3 name, passing down the first Unicode clash met on the way. mtoolsBearers() consults that
// clash only when path or name is not all ASCII.
template <typename Same>
std::size_t count(const std::vector<DirectoryEntry>& entries, std::string_view name, const Same& same) {
    return static_cast<std::size_t>(
        std::count_if(entries.begin(), entries.end(), [&](const DirectoryEntry& entry) {
            // An entry whose short and long names both match counts once.
            return same(entry.shortName, name) || same(entry.longName, name);
        }));
}

std::size_t unicodeBearers(const MtoolsFolder& folder, std::string_view name) {
    return count(folder.entries, name, equalsFoldingUnicodeCase);
}

}  // namespace

MtoolsFolder rootFolder(FolderListing listing) {
    return {"::/", std::move(listing.entries), std::move(listing.deleted), {}};
}

MtoolsFolder childFolder(const MtoolsFolder& parent, const DirectoryEntry& entry, FolderListing listing) {
    MtoolsFolder child{pathIn(parent, entry.shortName), std::move(listing.entries),
                       std::move(listing.deleted), parent.unicodeClash};
    // An inherited clash is kept, so the message names the topmost ambiguous folder.
    if (child.unicodeClash.empty() && unicodeBearers(parent, entry.shortName) != 1)
        child.unicodeClash = ambiguity(parent, entry.shortName);
    return child;
}

std::string pathIn(const MtoolsFolder& folder, std::string_view name) {
    // The path must not be empty; "::/" already ends in the slash, "::/WINDOWS" needs one.
    return folder.path.back() == '/' ? folder.path + std::string(name)
                                     : folder.path + "/" + std::string(name);
}

std::size_t bearers(const MtoolsFolder& folder, std::string_view name) {
    return count(folder.entries, name, equalsIgnoringAsciiCase);
}

std::size_t mtoolsBearers(const MtoolsFolder& folder, std::string_view name) {
    // The path counts too: one non-ASCII folder in it changes the folding for an ASCII name.
    if (isAscii(folder.path) && isAscii(name)) return bearers(folder, name);
    if (!folder.unicodeClash.empty()) throw VolumeFault(folder.unicodeClash);
    return unicodeBearers(folder, name);
}

std::string ambiguity(const MtoolsFolder& folder, std::string_view name) {
    return folder.path + " holds more than one entry named " + std::string(name);
}

}  // namespace platform::disk
