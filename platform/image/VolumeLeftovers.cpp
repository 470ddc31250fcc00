// SPDX-License-Identifier: GPL-3.0-or-later
// What the writes of ImageVolume free, checked first, and what killed writes of ours left,
// cleared first. A new content goes in under a temporary name that mcopy writes in three steps:
// its data, then its folder entry, then the FAT; mren and mdel write their folder entries before
// the FAT too. A kill between those steps leaves a staging file whose FAT was never written, one
// that shares its chain with the file it was renamed over, or a deleted one whose clusters the
// FAT still holds: mdel, which frees a chain as the FAT links it, would damage the FAT through the
// first two and cannot reach the last, so the layer mends their folder entries itself first
// (SlotWrites.h).
#include "platform/image/ImageVolume.h"

#include "platform/base/AsciiCase.h"
#include "platform/fat/ChainCheck.h"
#include "platform/image/SlotWrites.h"

#include <array>
#include <cstdio>
#include <random>

namespace platform::disk {

namespace {

constexpr std::string_view kTemporaryStem = "VT";
constexpr std::string_view kTemporaryExtension = ".TMP";
constexpr std::uint8_t kDeletedMark = 0xE5;

// "~VT" and five hexadecimal digits: the temporary name of a new content ("?VT..." deleted).
bool isTemporaryName(const std::string& shortName, char first) {
    if (shortName.size() != 12 || shortName[0] != first || shortName.compare(1, 2, kTemporaryStem) != 0 ||
        !equalsIgnoringAsciiCase(std::string_view(shortName).substr(8), kTemporaryExtension))
        return false;
    return shortName.substr(3, 5).find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos;
}

std::string hexNumber(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// What is done with the staging files of a folder, live and deleted.
struct Clearing {
    std::vector<DirectoryEntry> deleted;  // by mdel: their chains are their own
    std::vector<DirectoryEntry> dropped;  // their entries marked deleted, their chains not freed
    std::vector<DirectoryEntry> renamed;  // deleted ones named again, then deleted by mdel
    std::string fault;                    // refuses the write
};

Clearing clearingOf(const ChainCheck& check, const std::vector<DirectoryEntry>& staged,
                    const std::vector<DirectoryEntry>& deleted) {
    Clearing clearing;
    for (const DirectoryEntry& entry : staged) {
        const std::string fault = check.fault(entry);
        if (fault.empty())
            clearing.deleted.push_back(entry);
        else if (check.unlinked(entry) || check.twin(entry))
            clearing.dropped.push_back(entry);
        else if (clearing.fault.empty())
            clearing.fault = fault;
    }
    for (const DirectoryEntry& entry : deleted)
        if (check.lost(entry)) clearing.renamed.push_back(entry);
    return clearing;
}

// The eleven bytes of an 8.3 name and the attributes of a plain file, as mcopy makes them.
std::array<std::uint8_t, 12> entryName(const std::string& shortName) {
    std::array<std::uint8_t, 12> bytes{};
    std::copy_n(shortName.begin(), 8, bytes.begin());
    std::copy_n(shortName.begin() + 9, 3, bytes.begin() + 8);
    bytes[11] = 0x20;
    return bytes;
}

}  // namespace

std::string ImageVolume::temporaryNameIn(const Folder& folder) const {
    std::random_device random;
    for (;;) {
        std::string name = "~" + std::string(kTemporaryStem) + hexNumber(random() & 0xFFFFF, 5) +
                           std::string(kTemporaryExtension);
        if (bearersInMtools(folder, name) == 0) return name;
    }
}

Failure ImageVolume::refusedAsDamaged(const std::string& fault) const {
    return damaged(VolumeFault(fault + "; repair the volume with fsck.fat, then try again"));
}

// mtools frees the chains of the files it deletes, whatever else they hold: a chain that is not
// its file's alone refuses the write.
void ImageVolume::requireOwnChains(const std::vector<DirectoryEntry>& files) {
    std::string fault;
    try {
        const ChainCheck check(reader(), files);
        for (auto file = files.begin(); fault.empty() && file != files.end(); ++file)
            fault = check.fault(*file);
    } catch (const VolumeFault& unreadable) {
        fault = unreadable.what();
    }
    if (!fault.empty()) throw refusedAsDamaged(fault);
}

// The lock keeps every other writer out, so whatever staging file is in the folder now was left
// by a write that was killed. Those whose chains are their own go with mdel; one whose first
// cluster the FAT never took holds no cluster, and one that shares its whole chain with another
// entry of its size is the file it was renamed over: their entries are only marked deleted. A
// deleted one whose chain the FAT still holds, and no entry claims, is named again for mdel to
// free it. Any other fault refuses the write before anything is written, as does a chain of
// `file` that is not its own.
void ImageVolume::clearLeftovers(const VolumePath& file) {
    const Located located = locate(file);
    std::vector<DirectoryEntry> staged, deleted;
    for (const DirectoryEntry& entry : located.folder.entries)
        if (entry.trusted && !entry.folder() && isTemporaryName(entry.shortName, '~'))
            staged.push_back(entry);
    for (const DirectoryEntry& entry : located.folder.deleted)
        if (!entry.folder() && isTemporaryName(entry.shortName, '?')) deleted.push_back(entry);
    std::vector<DirectoryEntry> checked = staged;
    checked.insert(checked.end(), deleted.begin(), deleted.end());
    const bool freesFile = located.entry && !located.entry->folder();
    if (freesFile) checked.push_back(*located.entry);
    Clearing clearing;
    std::string fileFault;
    try {
        const ChainCheck check(reader(), checked);
        clearing = clearingOf(check, staged, deleted);
        if (freesFile) fileFault = check.fault(*located.entry);
    } catch (const VolumeFault& unreadable) {
        clearing.fault = unreadable.what();
    }
    if (!clearing.fault.empty()) throw refusedAsDamaged(clearing.fault);
    if (!fileFault.empty() && clearing.dropped.empty()) throw refusedAsDamaged(fileFault);

    forget();
    for (const DirectoryEntry& entry : clearing.dropped)
        writeVolumeBytes(rawFile(), location_, entry.slot, std::array{kDeletedMark}, userPath_);
    Folder folder = located.folder;
    std::vector<std::string> arguments = {"mdel"};
    for (const DirectoryEntry& entry : clearing.deleted)
        arguments.push_back(pathIn(folder, handed(folder, entry)));
    for (DirectoryEntry entry : clearing.renamed) {
        entry.shortName = temporaryNameIn(folder);
        writeVolumeBytes(rawFile(), location_, entry.slot, entryName(entry.shortName), userPath_);
        arguments.push_back(pathIn(folder, entry.shortName));
        folder.entries.push_back(entry);
    }
    if (arguments.size() > 1) run(std::move(arguments));
    if (!fileFault.empty()) requireOwnChains({*locate(file).entry});
}

}  // namespace platform::disk
