// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fat/FatGeometry.h"

#include "platform/fat/FatLayouts.h"

#include <string>

namespace platform::disk {

namespace {

using BootSector = std::span<const std::uint8_t, kBootSectorBytes>;
// The alias above takes its length from the public constant, while decode() takes the layout's
// own. The two must agree for readBootSector to pass its span on.
static_assert(kBootSectorBytes == BootSectorFields::kBytes);

// Subtracting 1 flips the lowest set bit and those below it, so only a single-bit value gives 0: 8
// & 7 is 0, but 6 & 5 is 4. Zero has to be excluded apart.
bool isPowerOfTwo(std::uint64_t value) { return value != 0 && (value & (value - 1)) == 0; }

// Windows 95 reads clusters of up to 32 KiB.
constexpr std::uint64_t kLargestCluster = 32 * 1024;

// FAT32's cluster numbers are 28 bits wide, and the highest ones mark a chain's end.
constexpr std::uint64_t kMostClusters = 0x0FFFFFF5 - 2;

// A jump, a sector size, one or two FATs and a media byte: what tells a boot sector from the
// code of a partition table.
bool looksLikeBootSector(const BootSectorFields& f) {
    // Failing here means "not FAT" and leads to nullopt, not a fault. Sectors per cluster are not
    // tested here, so a bad count is reported by checkClusters instead.
    return (f.jump == 0xEB || f.jump == 0xE9) && f.bytesPerSector >= 512 && f.bytesPerSector <= 4096 &&
           isPowerOfTwo(f.bytesPerSector) && f.reservedSectors != 0 && f.fatCount >= 1 &&
           f.fatCount <= 2 && (f.media == 0xF0 || f.media >= 0xF8);
}

// The classic count of clusters decides the type.
FatType typeForClusters(std::uint64_t clusters) {
    // Both limits are exclusive: 4084 clusters are FAT12 and 4085 are FAT16. The type sets the
    // width of an entry, so a different limit would misread the whole table.
    if (clusters < 4085) return FatType::Fat12;
    if (clusters < 65525) return FatType::Fat16;
    return FatType::Fat32;
}

std::string kib(std::uint64_t bytes) { return std::to_string(bytes / 1024) + " KiB"; }

// Must run before the cluster count is computed, which divides by sectorsPerCluster; a count of 0
// is no power of two and throws here.
void checkClusters(const FatGeometry& g) {
    if (!isPowerOfTwo(g.sectorsPerCluster))
        throw VolumeFault("its " + std::to_string(g.sectorsPerCluster) +
                          " sectors per cluster are not a power of two");
    if (g.clusterBytes() > kLargestCluster)
        throw VolumeFault("its clusters of " + kib(g.clusterBytes()) + " are larger than the " +
                          kib(kLargestCluster) + " that Windows 95 reads");
}

// FAT32 keeps its root folder in clusters, FAT12 and FAT16 in entries of their own.
void checkTypeFields(const FatGeometry& g) {
    // Throws unless exactly the FAT32 volumes have no fixed root entries: FAT16 with 0 entries
    // fails, and so does FAT32 with 512.
    if ((g.type == FatType::Fat32) != (g.rootEntries == 0))
        throw VolumeFault("its " + std::to_string(g.clusters) + " clusters make it FAT" +
                          std::to_string(static_cast<int>(g.type)) + ", but its root folder has " +
                          std::to_string(g.rootEntries) + " entries");
    if (g.type != FatType::Fat32) return;
    // Needs g.clusters to be set already, since isCluster compares with it.
    if (!g.isCluster(g.rootCluster))
        throw VolumeFault("its root folder starts at cluster " + std::to_string(g.rootCluster) +
                          ", which is not on the volume");
    // activeFat counts from 0 and the message from 1, so index 1 on a volume with one FAT reads as
    // "number 2 of 1".
    if (g.activeFat >= g.fatCount)
        throw VolumeFault("its active FAT is number " + std::to_string(g.activeFat + 1) + " of " +
                          std::to_string(g.fatCount));
}

// The table needs two entries more than there are clusters, as numbering starts at 2. Nine sectors
// of 512 bytes hold 3072 FAT12 entries, enough for 3070 clusters. forEachLink and next() rely on
// this to stay inside the FAT.
void checkFatSize(const FatGeometry& g) {
    const std::uint64_t entries = g.fatSectors * g.bytesPerSector * 8 / static_cast<unsigned>(g.type);
    if (entries < g.clusters + 2ull)
        throw VolumeFault("its FAT has room for " + std::to_string(entries < 2 ? 0 : entries - 2) +
                          " clusters, fewer than the volume's " + std::to_string(g.clusters));
}

}  // namespace

std::optional<FatGeometry> readBootSector(BootSector s, std::uint64_t bytesAvailable) {
    const BootSectorFields f = BootSectorFields::decode(s);
    if (!looksLikeBootSector(f)) return std::nullopt;
    FatGeometry g;
    g.bytesPerSector = f.bytesPerSector;
    g.sectorsPerCluster = f.sectorsPerCluster;
    g.reservedSectors = f.reservedSectors;
    g.fatCount = f.fatCount;
    g.rootEntries = f.rootEntries;
    // The 16-bit count wins when it is not 0; the 32-bit one is used only in its place.
    g.totalSectors = f.totalSectors16 ? f.totalSectors16 : f.totalSectors32;
    g.fatSectors = f.fatSectors16 ? f.fatSectors16 : f.fatSectors32;
    checkClusters(g);
    if (g.fatSectors == 0) throw VolumeFault("its boot sector gives its FAT no sectors");
    const std::uint64_t overhead = g.reservedSectors + g.fatCount * g.fatSectors + g.rootSectors();
    // Without this test the unsigned subtraction below would wrap to a huge cluster count.
    if (g.totalSectors <= overhead)
        throw VolumeFault("its " + std::to_string(g.totalSectors) +
                          " sectors leave no room for data beside its FAT and root folder");
    // With 2880 sectors, 1 reserved, two FATs of 9 and 224 root entries (14 sectors), the overhead
    // is 33 and 2847 one-sector clusters remain, which makes FAT12. Sectors that do not fill a
    // cluster are dropped.
    const std::uint64_t clusters = (g.totalSectors - overhead) / g.sectorsPerCluster;
    // Checked while the count still has 64 bits, before the cast below could cut it.
    if (clusters > kMostClusters)
        throw VolumeFault("its " + std::to_string(clusters) + " clusters are more than FAT32 numbers");
    g.clusters = static_cast<std::uint32_t>(clusters);
    g.type = typeForClusters(g.clusters);
    if (g.type == FatType::Fat32) {
        g.rootCluster = f.fat32RootCluster;
        // The low bits name a FAT only when 0x80 is set; otherwise activeFat stays 0 and the first
        // FAT is read.
        if (f.fat32Flags & 0x80) g.activeFat = f.fat32Flags & 0x0F;
    }
    checkTypeFields(g);
    checkFatSize(g);
    const std::uint64_t volumeBytes = g.totalSectors * g.bytesPerSector;
    // With the declared length inside the image, offsets of valid clusters stay within what
    // VolumeBytes can read.
    if (volumeBytes > bytesAvailable)
        throw VolumeFault("it is " + std::to_string(volumeBytes) +
                          " bytes long, but the image holds only " + std::to_string(bytesAvailable) +
                          " bytes from its start");
    return g;
}

}  // namespace platform::disk
