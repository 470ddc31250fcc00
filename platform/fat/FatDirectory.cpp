// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fat/FatDirectory.h"

#include "platform/base/ByteOrder.h"
#include "platform/fat/FatLayouts.h"
#include "platform/fat/FatNames.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <unordered_set>

namespace platform::disk {

namespace {

// Reads folders, file contents and free space from a FAT volume by following cluster numbers
// through its allocation table. The constructor takes the geometry from the boot sector, and later
// reads derive their offsets from it. For a folder kept in clusters, the chain is collected first,
// its clusters are joined into one buffer, and that buffer is split into 32-byte entries.
// Long-name parts are carried forward during that pass until the 8.3 entry they precede turns up.
// A listed entry can then go back to the reader, which follows its first cluster to the subfolder
// or the file's bytes.
constexpr std::size_t kEntryBytes = DirectoryEntryFields::kBytes;
// DOS numbers a folder's entries with 16 bits.
constexpr std::uint64_t kLargestFolder = 65536 * kEntryBytes;
// This value includes the label bit 0x08, so a long-name entry would also pass the label test;
// parseFolder has to test for long names first.
constexpr std::uint8_t kLongNameAttributes = 0x0F;
constexpr std::uint8_t kLabelAttribute = 0x08;
constexpr std::uint8_t kDeleted = 0xE5;

// 255 characters, 13 to an entry.
constexpr unsigned kMostLongNameParts = 20;

using RawEntry = std::span<const std::uint8_t, kEntryBytes>;

// Compares all eleven stored bytes with the space-padded forms, so a longer name that merely
// begins with a dot does not match.
bool isDotEntry(const DirectoryEntryFields& entry) {
    static constexpr std::string_view dot = ".          ", dotDot = "..         ";
    const std::string_view name(reinterpret_cast<const char*>(entry.name.data()), entry.name.size());
    return name == dot || name == dotDot;
}

// The long-name entries before an 8.3 entry, last part first: each holds 13 UTF-16 units,
// its number in the sequence (0x40 on the first one stored) and the 8.3 name's checksum. A
// sequence that breaks off belongs to no entry, as on DOS.
class LongNameParts {
public:
    // A three-part name arrives as 0x43, 0x02, 0x01: the first sizes parts_ to 3 and sets
    // expected_ to 3, and each accepted slot lowers expected_ until it is 0. A slot out of turn or
    // with another checksum drops everything gathered so far.
    void add(const LongNameSlotFields& slot) {
        const unsigned number = slot.sequence & 0x1F;
        if (slot.sequence & 0x40) {
            if (number == 0 || number > kMostLongNameParts) {
                clear();
                return;
            }
            // A new first slot replaces any unfinished sequence, and its checksum becomes the one
            // the remaining slots must repeat.
            parts_.assign(number, std::u16string());
            checksum_ = slot.checksum;
            expected_ = number;
        }
        // The first slot passes through this test too, just after setting the values it is
        // compared with. After clear() expected_ is 0, so stray later parts keep failing until a
        // slot with 0x40 starts afresh.
        if (number == 0 || number != expected_ || slot.checksum != checksum_ || number > parts_.size()) {
            clear();
            return;
        }
        // Parts are numbered from 1 and stored last first, so placing them by number lets takeFor
        // join them in reading order.
        parts_[number - 1].assign(slot.units.begin(), slot.units.end());
        --expected_;
    }

    // The long name that belongs to this 8.3 entry; empty when none does, nullopt when one
    // does but is no valid UTF-16.
    std::optional<std::string> takeFor(const DirectoryEntryFields& entry) {
        std::u16string name;
        // An expected_ of 0 alone is not enough, because it is also the cleared state. The
        // checksum ties the parts to this 8.3 name, so parts left before an unrelated entry are
        // not given to it.
        const bool belongs =
            !parts_.empty() && expected_ == 0 && checksum_ == shortNameChecksum(entry.name);
        if (belongs)
            for (const std::u16string& part : parts_) name += part;
        // The parts are dropped whether they belonged or not, so they cannot reach a second entry.
        clear();
        if (!belongs) return std::string();
        // A name that does not fill its last slot ends at a zero unit, and what follows is
        // padding. With no zero, find gives npos and the whole text is kept.
        return utf8FromUtf16(name.substr(0, name.find(u'\0')));
    }

    void clear() {
        parts_.clear();
        expected_ = 0;
    }

private:
    std::vector<std::u16string> parts_;
    std::uint8_t checksum_ = 0;
    unsigned expected_ = 0;
};

// Windows 95 finds a file by its 8.3 name whatever its long name holds, so a long name that is no
// valid name only goes unused.
DirectoryEntry entryOf(const DirectoryEntryFields& raw, const std::optional<std::string>& longName,
                       FatType type) {
    DirectoryEntry entry;
    entry.shortName = shortNameOf(raw.name);
    if (longName && isValidLongName(*longName)) entry.longName = *longName;
    entry.attributes = raw.attributes;
    // The high half counts on FAT32 only; on FAT12 and FAT16 those two bytes are ignored. On FAT32
    // a high half of 0x0001 and a low half of 0x0002 give cluster 0x10002.
    entry.firstCluster =
        raw.firstClusterLow | (type == FatType::Fat32 ? std::uint32_t{raw.firstClusterHigh} << 16 : 0u);
    entry.size = raw.size;
    entry.trusted = isValidShortName(raw.name);
    return entry;
}

// An entry marked deleted, its name's first character gone ("?VT12345.TMP", as DOS shows it).
DirectoryEntry deletedEntryOf(const DirectoryEntryFields& raw, FatType type) {
    std::array<std::uint8_t, 11> name = raw.name;
    name[0] = '?';
    // The empty long name leaves shortName as the name shown. The short name and trusted, which
    // entryOf derived from the bytes with the deletion mark, are then replaced.
    DirectoryEntry entry = entryOf(raw, std::string(), type);
    entry.shortName = shortNameOf(name);
    entry.trusted = false;
    return entry;
}

// `slotAt` tells where the entry at a byte of `bytes` lies on the volume.
FolderListing parseFolder(std::span<const std::uint8_t> bytes, FatType type, bool isRoot,
                          const std::function<std::uint64_t(std::size_t)>& slotAt) {
    FolderListing listing;
    LongNameParts longName;
    for (std::size_t at = 0; at + kEntryBytes <= bytes.size(); at += kEntryBytes) {
        const RawEntry slot = bytes.subspan(at).first<kEntryBytes>();
        const DirectoryEntryFields raw = DirectoryEntryFields::decode(slot);
        // A first byte of 0 ends the folder, so whatever lies in the slots behind it is not read
        // as entries.
        if (raw.name[0] == 0x00) break;
        // The order of the tests decides what an entry is, so alike branches stay apart.
        if (raw.name[0] == kDeleted) {
            // Deleted long-name slots carry the same 0xE5 mark, so the attributes are needed to
            // keep them and deleted labels out of the list.
            if ((raw.attributes & 0x3F) != kLongNameAttributes && !(raw.attributes & kLabelAttribute)) {
                listing.deleted.push_back(deletedEntryOf(raw, type));
                listing.deleted.back().slot = slotAt(at);
            }
            longName.clear();
        } else if ((raw.attributes & 0x3F) == kLongNameAttributes) {
            longName.add(LongNameSlotFields::decode(slot));
        } else if (raw.attributes & kLabelAttribute) {
            // Only the first label that is not empty counts; labelOf gives an empty one for
            // control bytes, which leaves room for a later entry.
            if (isRoot && listing.label.empty()) listing.label = labelOf(raw.name);
            longName.clear();
        } else if (isDotEntry(raw)) {
            longName.clear();
        } else {
            listing.entries.push_back(entryOf(raw, longName.takeFor(raw), type));
            listing.entries.back().slot = slotAt(at);
        }
    }
    return listing;
}

}  // namespace

// Only a reference to `bytes` is kept, so the volume must outlive the reader. The size is checked
// before the read because read() leaves staying within size() to its caller.
FatReader::FatReader(const VolumeBytes& bytes) : bytes_(bytes) {
    std::array<std::uint8_t, kBootSectorBytes> boot{};
    if (bytes.size() < boot.size()) throw VolumeFault("it is shorter than its boot sector");
    bytes.read(0, boot);
    const std::optional<FatGeometry> geometry = readBootSector(boot, bytes.size());
    if (!geometry) throw VolumeFault("it has no FAT boot sector");
    geometry_ = *geometry;
}

// The threshold differs by entry width. Values just below it, such as 0xFF7 on FAT12, are no end
// marks, and chain() rejects them as clusters that are not on the volume.
bool FatReader::isEndMark(std::uint32_t value) const noexcept {
    return value >= (geometry_.type == FatType::Fat12   ? 0xFF8u
                     : geometry_.type == FatType::Fat16 ? 0xFFF8u
                                                        : 0x0FFFFFF8u);
}

// The caller must pass a cluster that is on the volume, since the number is turned into an offset
// unchecked.
std::uint32_t FatReader::next(std::uint32_t cluster) const {
    std::array<std::uint8_t, 4> entry{};
    switch (geometry_.type) {
    case FatType::Fat12: {
        // Two FAT12 entries share three bytes. Cluster 4 starts at byte 6 and takes the low 12
        // bits of the pair there; cluster 5 starts at byte 7 and takes the high 12.
        bytes_.read(geometry_.fatOffset() + cluster + cluster / 2, std::span(entry).first(2));
        const unsigned pair = le16(entry, 0);
        return cluster % 2 ? pair >> 4 : pair & 0xFFF;
    }
    case FatType::Fat16:
        bytes_.read(geometry_.fatOffset() + cluster * 2ull, std::span(entry).first(2));
        return le16(entry, 0);
    case FatType::Fat32:
        bytes_.read(geometry_.fatOffset() + cluster * 4ull, entry);
        // The top four bits are not part of the cluster number and would spoil the comparisons
        // with 0 and with the end marks.
        return le32(entry, 0) & 0x0FFFFFFF;
    }
    return 0;
}

// Up to `longest` clusters of the chain from `first`, which must end on an end mark or there.
std::vector<std::uint32_t> FatReader::chain(std::uint32_t first, std::uint64_t longest,
                                            const std::string& owner) const {
    std::vector<std::uint32_t> clusters;
    std::unordered_set<std::uint32_t> seen;
    // Reaching `longest` stops the walk without a fault, so callers judge the length of the result
    // themselves.
    for (std::uint32_t cluster = first; clusters.size() < longest;) {
        // Each number is checked before it is used to look up the next one. This also catches a
        // first cluster of 0 and a chain that runs into a free entry.
        if (!geometry_.isCluster(cluster))
            throw VolumeFault("the clusters of " + owner + " lead to cluster " + std::to_string(cluster) +
                              ", which is not on the volume");
        if (!seen.insert(cluster).second) throw VolumeFault("the clusters of " + owner + " run in a loop");
        clusters.push_back(cluster);
        cluster = next(cluster);
        if (isEndMark(cluster)) break;
    }
    return clusters;
}

std::vector<std::uint8_t> FatReader::clustersOf(const std::vector<std::uint32_t>& chain) const {
    const std::uint64_t clusterBytes = geometry_.clusterBytes();
    // The clusters are joined in chain order, wherever they lie on the volume, so an offset into
    // the result is an offset into the file or folder.
    std::vector<std::uint8_t> bytes(chain.size() * clusterBytes);
    for (std::size_t i = 0; i < chain.size(); ++i)
        bytes_.read(geometry_.clusterOffset(chain[i]),
                    std::span(bytes).subspan(i * clusterBytes, clusterBytes));
    return bytes;
}

FolderListing FatReader::parseClusters(const std::vector<std::uint32_t>& clusters, bool isRoot) const {
    const std::uint64_t clusterBytes = geometry_.clusterBytes();
    // The position is mapped back through the chain: with 2048-byte clusters, byte 2080 is byte 32
    // of the second cluster, wherever that lies. The temporary buffer lives until parseFolder
    // returns.
    return parseFolder(clustersOf(clusters), geometry_.type, isRoot, [&](std::size_t at) {
        return geometry_.clusterOffset(clusters[at / clusterBytes]) + at % clusterBytes;
    });
}

FolderListing FatReader::root() const {
    if (geometry_.type == FatType::Fat32) {
        // One cluster more than the limit is asked for, so that an overlong folder shows. With
        // 4096-byte clusters the limit of 2 MiB is 512 clusters, and a 513th makes the size test
        // below throw.
        const std::vector<std::uint32_t> clusters =
            chain(geometry_.rootCluster, kLargestFolder / geometry_.clusterBytes() + 1, "the root folder");
        if (clusters.size() * geometry_.clusterBytes() > kLargestFolder)
            throw VolumeFault("its root folder is longer than FAT allows");
        return parseClusters(clusters, true);
    }
    // On FAT12 and FAT16 the root is one fixed run of entries before the data clusters, so an
    // offset in the buffer maps straight to the volume.
    std::vector<std::uint8_t> bytes(geometry_.rootEntries * kEntryBytes);
    bytes_.read(geometry_.rootOffset(), bytes);
    return parseFolder(bytes, geometry_.type, true,
                       [this](std::size_t at) { return geometry_.rootOffset() + at; });
}

FolderListing FatReader::folder(const DirectoryEntry& folder) const {
    const std::string owner = "the folder " + folder.shortName;
    const std::vector<std::uint32_t> clusters =
        chain(folder.firstCluster, kLargestFolder / geometry_.clusterBytes() + 1, owner);
    if (clusters.size() * geometry_.clusterBytes() > kLargestFolder)
        throw VolumeFault(owner + " is longer than FAT allows");
    return parseClusters(clusters, false);
}

std::vector<std::uint8_t> FatReader::content(const DirectoryEntry& file) const {
    // An empty file owns no clusters, so its first cluster is not looked at; chain() would reject
    // a 0 there.
    if (file.size == 0) return {};
    const std::string owner = "the file " + file.shortName;
    // Rounds up: 5000 bytes in 2048-byte clusters need 3. The sum is done in 64 bits, so a size
    // near 4 GiB does not wrap.
    const std::uint64_t needed = (file.size + geometry_.clusterBytes() - 1) / geometry_.clusterBytes();
    // This comes before any chain is walked or buffer allocated, so a damaged size cannot ask for
    // more memory than the volume could fill.
    if (needed > geometry_.clusters)
        throw VolumeFault(owner + " is " + std::to_string(file.size) +
                          " bytes long, more than the volume holds");
    // A chain longer than the size calls for is accepted, and its further clusters are left out.
    const std::vector<std::uint32_t> clusters = chain(file.firstCluster, needed, owner);
    if (clusters.size() < needed)
        throw VolumeFault(owner + " is " + std::to_string(file.size) +
                          " bytes long, but its clusters hold " +
                          std::to_string(clusters.size() * geometry_.clusterBytes()));
    std::vector<std::uint8_t> bytes = clustersOf(clusters);
    bytes.resize(file.size);
    return bytes;
}

// In pieces of whole FAT12 pairs and FAT32 entries, so that a large FAT is never held whole.
void FatReader::forEachLink(const std::function<void(std::uint32_t, std::uint32_t)>& visit) const {
    // The length is a multiple of 3 and of 4 bytes, so no entry straddles two pieces: one holds
    // 131072 entries of FAT12, 98304 of FAT16 or 49152 of FAT32.
    constexpr std::uint64_t kPieceBytes = 3 * 4 * 16384;
    const unsigned bits = static_cast<unsigned>(geometry_.type);
    const std::uint64_t last = geometry_.clusters + 1ull;
    // Reading stops soon after the last cluster's entry, even if the FAT has sectors to spare, and
    // does not run past the end of this FAT.
    const std::uint64_t fatBytes = std::min<std::uint64_t>(
        (last + 1) * bits / 8 + 2, geometry_.fatSectors * geometry_.bytesPerSector);
    std::vector<std::uint8_t> piece(std::min(fatBytes, kPieceBytes) + 2);
    for (std::uint64_t start = 0; start < fatBytes; start += kPieceBytes) {
        const std::uint64_t length = std::min(kPieceBytes + 2, fatBytes - start);
        std::fill(piece.begin(), piece.end(), 0);
        bytes_.read(geometry_.fatOffset() + start, std::span(piece).first(length));
        // Entries 0 and 1 stand for no cluster, so the first piece starts at 2; later ones start
        // at the entry their first byte belongs to.
        const std::uint64_t first = std::max<std::uint64_t>(2, start * 8 / bits);
        const std::uint64_t end = std::min(last + 1, (start + kPieceBytes) * 8 / bits);
        for (std::uint64_t cluster = first; cluster < end; ++cluster) {
            // For FAT12 the division rounds down to the same byte that next() finds: 5 * 12 / 8 is
            // 7.
            const std::size_t at = static_cast<std::size_t>(cluster * bits / 8 - start);
            std::uint32_t value = 0;
            if (bits == 12)
                value = cluster % 2 ? le16(piece, at) >> 4 : le16(piece, at) & 0xFFF;
            else if (bits == 16)
                value = le16(piece, at);
            else
                value = le32(piece, at) & 0x0FFFFFFF;
            visit(static_cast<std::uint32_t>(cluster), value);
        }
    }
}

std::uint64_t FatReader::freeBytes() const {
    std::uint64_t free = 0;
    // Only a value of 0 means free; end marks, links and bad-cluster marks count as used.
    forEachLink([&free](std::uint32_t, std::uint32_t value) { free += value == 0; });
    return free * geometry_.clusterBytes();
}

}  // namespace platform::disk
