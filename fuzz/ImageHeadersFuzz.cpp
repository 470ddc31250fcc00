// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a disk image file: its first sector and its last one read for their signatures,
// the MBR, a VHD footer, a qcow2 header and a VMDK's sparse header, and a VMDK descriptor, the
// embedded one where the header places it and the whole input as a descriptor file.
#include "platform/image/ImageHeaders.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace disk = platform::disk;

namespace {

using Sector = std::array<std::uint8_t, disk::kHeaderSector>;

// As the image reader gives it: zeros past the end of a short file.
Sector sectorAt(const std::uint8_t* data, std::size_t size, std::size_t offset) {
    Sector sector{};
    if (offset < size) std::memcpy(sector.data(), data + offset, std::min(sector.size(), size - offset));
    return sector;
}

// A name as QEMU reads it from an extent line: never empty, never past a quote or a line's end.
void checkNames(std::string_view descriptor) {
    for (const std::string& name : disk::vmdkExtentNames(descriptor))
        if (name.empty() || name.size() > 511 || name.find_first_of("\"\n\r") != std::string::npos)
            __builtin_trap();
}

void checkPartition(const Sector& mbr) {
    const std::optional<disk::PrimaryPartition> partition = disk::dosDriveC(mbr);
    if (partition && (partition->number < 1 || partition->number > 4 || partition->offset % 512 != 0))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Sector first = sectorAt(data, size, 0);
    const Sector last =
        size >= disk::kHeaderSector ? sectorAt(data, size, size - disk::kHeaderSector) : Sector{};
    const disk::ImageKind kind = disk::kindBySignature(first, last);
    for (const disk::ImageKind each : {kind, disk::ImageKind::Qcow2, disk::ImageKind::DynamicVhd})
        (void)disk::refusalByHeaders(each, first, last);
    if (const std::optional<disk::Qcow2Header> header = disk::qcow2HeaderOf(first);
        header && header->version != 2 && header->version != 3)
        __builtin_trap();
    (void)disk::vhdFooterOf(last);
    checkPartition(first);
    if (const std::optional<disk::Qcow2Backing> backing = disk::qcow2BackingOf({data, size});
        backing && (backing->name.size() > 1023 || backing->format.size() > 15))
        __builtin_trap();

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkNames(bytes);
    if (const std::optional<std::uint64_t> offset = disk::vmdkDescriptorOffset(first);
        offset && *offset > 0 && *offset < size)
        checkNames(bytes.substr(static_cast<std::size_t>(*offset)));
    return 0;
}
