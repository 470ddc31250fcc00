// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fat/FatLayouts.h"

#include "platform/base/ByteOrder.h"

#include <algorithm>

namespace platform::disk {

// Turns raw sector and entry bytes into plain structs by picking each field from its fixed offset,
// without judging the values. Reading byte by byte rather than laying a struct over the buffer
// avoids trouble with padding and with fields at odd offsets, such as the sector size at byte 11.
BootSectorFields BootSectorFields::decode(std::span<const std::uint8_t, kBytes> raw) {
    BootSectorFields f;
    f.jump = raw[0];
    f.bytesPerSector = le16(raw, 11);
    f.sectorsPerCluster = raw[13];
    f.reservedSectors = le16(raw, 14);
    f.fatCount = raw[16];
    f.rootEntries = le16(raw, 17);
    f.totalSectors16 = le16(raw, 19);
    f.media = raw[21];
    f.fatSectors16 = le16(raw, 22);
    f.totalSectors32 = le32(raw, 32);
    f.fatSectors32 = le32(raw, 36);
    f.fat32Flags = le16(raw, 40);
    f.fat32RootCluster = le32(raw, 44);
    return f;
}

DirectoryEntryFields DirectoryEntryFields::decode(std::span<const std::uint8_t, kBytes> raw) {
    DirectoryEntryFields f;
    std::copy_n(raw.begin(), f.name.size(), f.name.begin());
    f.attributes = raw[11];
    f.firstClusterHigh = le16(raw, 20);
    f.firstClusterLow = le16(raw, 26);
    f.size = le32(raw, 28);
    return f;
}

LongNameSlotFields LongNameSlotFields::decode(std::span<const std::uint8_t, kBytes> raw) {
    // The 13 units lie in runs of 5, 6 and 2, broken by the bytes from 11 to 13, which include the
    // checksum, and by bytes 26 and 27.
    static constexpr std::array<std::size_t, kUnits> kUnitOffsets = {1,  3,  5,  7,  9,  14, 16,
                                                                     18, 20, 22, 24, 28, 30};
    LongNameSlotFields f;
    f.sequence = raw[0];
    f.checksum = raw[13];
    for (std::size_t i = 0; i < kUnits; ++i)
        f.units[i] = static_cast<char16_t>(le16(raw, kUnitOffsets[i]));
    return f;
}

}  // namespace platform::disk
