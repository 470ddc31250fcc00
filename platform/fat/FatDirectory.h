// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/fat/FatGeometry.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// The folders and files of a FAT volume, read from its own bytes. Whatever a name holds, it
// stays a name: no entry can pass for another. Anything that does not read exactly (a chain
// that leaves the volume or loops, a file longer than its clusters) is a VolumeFault.
namespace platform::disk {

// The bytes of a volume, from its boot sector to the end of its image.
class VolumeBytes {
public:
    virtual ~VolumeBytes() = default;
    virtual std::uint64_t size() const = 0;
    // Fills `into` from `offset`, which the caller keeps within size().
    virtual void read(std::uint64_t offset, std::span<std::uint8_t> into) const = 0;
};

struct DirectoryEntry {
    static constexpr std::uint8_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kFolder = 0x10;

    std::string shortName;  // "LONGNA~1.TXT"
    std::string longName;   // empty when no long name belongs to it, or one that is no valid name
    std::uint8_t attributes = 0;
    std::uint32_t firstCluster = 0;
    std::uint32_t size = 0;
    // Its 8.3 name is valid: only a trusted entry matches a name or is handed to another tool.
    bool trusted = false;
    std::uint64_t slot = 0;  // where its 32 bytes are, from the volume's start

    bool folder() const noexcept { return (attributes & kFolder) != 0; }
    bool has(std::uint8_t attribute) const noexcept { return (attributes & attribute) != 0; }
    const std::string& name() const noexcept { return longName.empty() ? shortName : longName; }
};

struct FolderListing {
    std::vector<DirectoryEntry> entries;  // "." and ".." left out
    std::string label;                    // the root's volume label, empty elsewhere
    // Files and folders marked deleted, their clusters as they were: "?VT12345.TMP".
    std::vector<DirectoryEntry> deleted;
};

class FatReader {
public:
    // Throws VolumeFault when the bytes hold no consistent FAT volume.
    explicit FatReader(const VolumeBytes& bytes);

    const FatGeometry& geometry() const noexcept { return geometry_; }
    FolderListing root() const;
    FolderListing folder(const DirectoryEntry& folder) const;
    std::vector<std::uint8_t> content(const DirectoryEntry& file) const;
    std::uint64_t freeBytes() const;

    // The FAT's entry for a cluster on the volume: 0 when it is free, the next cluster of its
    // chain, or an end mark.
    std::uint32_t next(std::uint32_t cluster) const;
    bool isEndMark(std::uint32_t value) const noexcept;
    // Every cluster of the volume with its entry, in order, the FAT read once.
    void forEachLink(const std::function<void(std::uint32_t, std::uint32_t)>& visit) const;

private:
    std::vector<std::uint32_t> chain(std::uint32_t first, std::uint64_t longest,
                                     const std::string& owner) const;
    std::vector<std::uint8_t> clustersOf(const std::vector<std::uint32_t>& chain) const;
    FolderListing parseClusters(const std::vector<std::uint32_t>& clusters, bool isRoot) const;

    const VolumeBytes& bytes_;
    FatGeometry geometry_;
};

}  // namespace platform::disk
