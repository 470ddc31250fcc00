// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderEntries.h"

#include "DiskImages.h"

#include <stdexcept>
#include <utility>

namespace fs = std::filesystem;

namespace test_images {

namespace {

// Edits and reads FAT structures directly in an image file. layoutOf turns the boot sector into
// absolute byte positions, which the root folder and FAT functions use for their reads and writes;
// nothing is cached, so each call sees the file as it is then. shortEntry and longNameEntries just
// build bytes, which appendRootEntries stores, long-name entries ahead of their short one.
// clustersOf takes the other way and parses what mtools prints.
void putLe32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

// Starts at the highest byte and shifts down, so 34 12 gives 0x1234. The cast stops bytes from
// 0x80 up from spreading their sign; length may be at most 4.
std::uint32_t le(const std::string& bytes, std::size_t at, int length) {
    std::uint32_t value = 0;
    for (int i = length - 1; i >= 0; --i) value = value << 8 | std::uint8_t(bytes[at + std::size_t(i)]);
    return value;
}

// Enough of the boot sector to find the FATs and the root folder.
struct Layout {
    // The offsets count from the start of the image, not of the volume, so they can go straight to
    // readAt and writeAt.
    std::uint64_t clusterBytes, fatOffset, fatBytes, fats, rootOffset, dataOffset;
    int bits;
};

Layout layoutOf(const fs::path& image, std::uint64_t offset) {
    const std::string boot = readAt(image, offset, kSector);
    Layout layout{};
    const std::uint64_t bytesPerSector = le(boot, 11, 2);
    layout.clusterBytes = bytesPerSector * std::uint8_t(boot[13]);
    layout.fatOffset = offset + le(boot, 14, 2) * bytesPerSector;
    layout.fats = std::uint8_t(boot[16]);
    const std::uint64_t rootEntries = le(boot, 17, 2);
    // A zero 16-bit count means that the 32-bit field holds the value; the total below works the
    // same way.
    const std::uint64_t fatSectors = le(boot, 22, 2) ? le(boot, 22, 2) : le(boot, 36, 4);
    layout.fatBytes = fatSectors * bytesPerSector;
    const std::uint64_t total = le(boot, 19, 2) ? le(boot, 19, 2) : le(boot, 32, 4);
    const std::uint64_t rootBytes = rootEntries * 32;
    // The fixed root folder is rounded up to whole sectors. With 512 entries it takes 16384 bytes;
    // on FAT32 it has 0 entries and adds nothing.
    layout.dataOffset = layout.fatOffset + layout.fats * layout.fatBytes +
                        (rootBytes + bytesPerSector - 1) / bytesPerSector * bytesPerSector;
    const std::uint64_t clusters =
        (offset + total * bytesPerSector - layout.dataOffset) / layout.clusterBytes;
    // FAT12 and FAT16 differ by cluster count alone: 4084 clusters are still FAT12, 4085 are
    // FAT16.
    layout.bits = rootEntries == 0 ? 32 : clusters < 4085 ? 12 : 16;
    // Cluster numbers start at 2, so a FAT32 root in cluster 2 lies right at dataOffset.
    layout.rootOffset = layout.bits == 32 ? layout.dataOffset + (le(boot, 44, 4) - 2) * layout.clusterBytes
                                          : layout.fatOffset + layout.fats * layout.fatBytes;
    return layout;
}

}  // namespace

std::string shortEntry(const std::string& name11, std::uint8_t attributes, std::uint32_t cluster,
                       std::uint32_t size) {
    std::string entry(32, '\0');
    // The name must have 11 characters: a shorter one would shrink the entry and shift the fields
    // behind it.
    entry.replace(0, 11, name11.substr(0, 11));
    entry[11] = char(attributes);
    // The cluster number is split, high half at 20 and low half at 26: 0x12345 gives 01 00 and 45
    // 23.
    entry[20] = char(cluster >> 16 & 0xFF);
    entry[21] = char(cluster >> 24 & 0xFF);
    entry[26] = char(cluster & 0xFF);
    entry[27] = char(cluster >> 8 & 0xFF);
    putLe32(entry, 28, size);
    return entry;
}

std::string longNameEntries(const std::u16string& name, const std::string& name11) {
    std::uint8_t sum = 0;
    // Rotates the sum right by one bit and adds the next byte. This ties the long name to its
    // short entry, so both must be given the same name11.
    for (const char c : name11.substr(0, 11))
        sum = std::uint8_t(((sum & 1) << 7) + (sum >> 1) + std::uint8_t(c));
    std::u16string units = name;
    // A name of 10 units gets one terminator and two fillers, while one of exactly 13 gets
    // neither.
    if (units.size() % 13) units += u'\0';
    while (units.size() % 13) units += u'\xFFFF';
    const std::size_t parts = units.size() / 13;
    std::string entries;
    // The parts are stored last first, the first one stored carrying 0x40: a name of 20 units
    // gives 0x42, then 0x01.
    for (std::size_t part = parts; part >= 1; --part) {
        std::string entry(32, '\0');
        entry[0] = char(part | (part == parts ? 0x40 : 0));
        entry[11] = 0x0F;
        entry[13] = char(sum);
        std::size_t unit = (part - 1) * 13;
        for (const std::size_t at : {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30}) {
            entry[at] = char(units[unit] & 0xFF);
            entry[at + 1] = char(units[unit] >> 8);
            ++unit;
        }
        entries += entry;
    }
    return entries;
}

void appendRootEntries(const fs::path& image, std::uint64_t offset, const std::string& entries) {
    const Layout layout = layoutOf(image, offset);
    // A zero first byte ends the folder, and the new entries overwrite it, so zeros must follow
    // them. The search steps through consecutive bytes without following a FAT32 chain; with
    // clusters of one sector, that leaves room for 16 entries.
    std::uint64_t at = layout.rootOffset;
    while (readAt(image, at, 1)[0] != '\0') at += 32;
    writeAt(image, at, entries);
}

namespace {

// Where the root entry `name11` is, and its bytes.
std::pair<std::uint64_t, std::string> rootEntry(const fs::path& image, const Layout& layout,
                                                const std::string& name11) {
    for (std::uint64_t at = layout.rootOffset;; at += 32) {
        std::string entry = readAt(image, at, 32);
        if (entry[0] == '\0') throw std::runtime_error("no entry " + name11);
        // Long-name entries, marked by attribute 0x0F, are passed over even if their bytes match.
        if (entry.compare(0, 11, name11) == 0 && entry[11] != 0x0F) return {at, std::move(entry)};
    }
}

}  // namespace

void deleteRootEntry(const fs::path& image, std::uint64_t offset, const std::string& name11) {
    writeAt(image, rootEntry(image, layoutOf(image, offset), name11).first, "\xE5");
}

std::uint32_t firstClusterOf(const fs::path& image, std::uint64_t offset, const std::string& name11) {
    const Layout layout = layoutOf(image, offset);
    const std::string entry = rootEntry(image, layout, name11).second;
    return le(entry, 26, 2) | (layout.bits == 32 ? le(entry, 20, 2) << 16 : 0);
}

std::vector<std::uint32_t> clustersOf(const fs::path& image, std::uint64_t offset,
                                      const std::string& file) {
    // "::/LOGO.SYS <3-8> <12>"
    const std::string listed = mtools(image, offset, {"mshowfat", "::" + file});
    std::vector<std::uint32_t> clusters;
    for (std::size_t at = listed.find('<'); at != std::string::npos; at = listed.find('<', at + 1)) {
        std::size_t end = 0;
        // end is the number of characters read, so the one behind the number tells a range from a
        // single cluster: <3-8> <12> gives 3 to 8, then 12.
        const std::uint32_t first = std::uint32_t(std::stoul(listed.substr(at + 1), &end));
        const std::uint32_t last =
            listed[at + 1 + end] == '-' ? std::uint32_t(std::stoul(listed.substr(at + 2 + end))) : first;
        for (std::uint32_t cluster = first; cluster <= last; ++cluster) clusters.push_back(cluster);
    }
    return clusters;
}

void setFatEntry(const fs::path& image, std::uint64_t offset, std::uint32_t cluster, std::uint32_t value) {
    const Layout layout = layoutOf(image, offset);
    for (std::uint64_t fat = 0; fat < layout.fats; ++fat) {
        const std::uint64_t base = layout.fatOffset + fat * layout.fatBytes;
        if (layout.bits == 12) {
            // Entries take one and a half bytes: cluster 5 starts at byte 7 and uses the upper 12
            // bits of the pair, cluster 4 at byte 6 the lower 12. The remaining 4 bits belong to a
            // neighbour and are kept.
            const std::uint64_t at = base + cluster + cluster / 2;
            std::uint32_t pair = le(readAt(image, at, 2), 0, 2);
            pair =
                cluster % 2 ? (pair & 0x000F) | (value & 0xFFF) << 4 : (pair & 0xF000) | (value & 0xFFF);
            writeAt(image, at, std::string{char(pair & 0xFF), char(pair >> 8)});
        } else {
            std::string bytes(std::size_t(layout.bits / 8), '\0');
            for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(value >> (8 * i) & 0xFF);
            writeAt(image, base + cluster * std::uint64_t(layout.bits / 8), bytes);
        }
    }
}

}  // namespace test_images
