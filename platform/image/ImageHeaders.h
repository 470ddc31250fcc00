// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The headers of disk images as pure functions of their bytes: the first sector and the last one
// of the file, or the text of a descriptor. Everything in them is the image's own and untrusted.
namespace platform::disk {

enum class ImageKind { Raw, FixedVhd, Device, Qcow2, Qed, Vdi, Vmdk, Vhdx, DynamicVhd };

constexpr std::size_t kHeaderSector = 512;
using HeaderSector = std::span<const std::uint8_t, kHeaderSector>;

// The format that the signatures in the first sector and the last one tell, as QEMU's probes
// tell them, and a fixed-size VHD by its footer; Raw when none holds. A block device is told by
// what it is, not by its bytes.
ImageKind kindBySignature(HeaderSector first, HeaderSector last);

// A VHD footer (or its copy at the start of a dynamic VHD): "conectix" and a checksum that holds,
// as QEMU requires of the footer it reads.
constexpr std::size_t kVhdFooterBytes = kHeaderSector;  // the last sector of a fixed VHD
struct VhdFooter {
    std::uint32_t diskType = 0;  // 2 fixed, 3 dynamic, 4 differencing
};
std::optional<VhdFooter> vhdFooterOf(HeaderSector sector);

// A qcow2 header that QEMU takes for one: version 2 or 3, a cluster size it reads, a whole
// header. Anything else that starts with the signature is left to QEMU to name.
struct Qcow2Header {
    std::uint32_t version = 0;
    std::uint32_t cryptMethod = 0;           // 0 none, 1 AES, 2 LUKS
    std::uint64_t incompatibleFeatures = 0;  // of version 3
};
std::optional<Qcow2Header> qcow2HeaderOf(HeaderSector first);

// What a qcow2 header names as its backing file, read as QEMU reads it from the bytes at the start
// of the file (`start`, at most its first cluster): the name at the offset and length that the
// header gives, up to a NUL, and the format that its backing-format extension names, "" without
// one. nullopt when the header is no qcow2 of version 2 or 3, or when QEMU would refuse what it
// says or reads past `start`: then only QEMU can tell.
struct Qcow2Backing {
    std::string name;    // "" for none
    std::string format;  // "" to be probed
};
std::optional<Qcow2Backing> qcow2BackingOf(std::span<const std::uint8_t> start);

// Why the headers of an image of `kind` keep it from being opened, whatever its content: "is
// encrypted, ...", "is a differencing VHD, ...", "keeps its data in another file, ...". The words
// follow "the disk image <name> ".
std::optional<std::string> refusalByHeaders(ImageKind kind, HeaderSector first, HeaderSector last);

// A primary partition of an MBR: DOS's drive C: is the active one of the FAT partitions (types
// 01, 04, 06, 0B, 0C, 0E), else the first. nullopt when the sector holds none.
struct PrimaryPartition {
    int number = 0;  // 1 to 4
    std::uint8_t type = 0;
    bool active = false;
    std::uint64_t offset = 0;  // in bytes
};
bool hasBootSignature(HeaderSector sector);
std::optional<PrimaryPartition> dosDriveC(HeaderSector mbr);

// What QEMU reads of a VMDK descriptor: at most this many bytes, up to the first NUL.
constexpr std::size_t kVmdkDescriptorBytes = (1u << 20) - 1;

// Where QEMU reads the descriptor that names a VMDK's extents: 0 for a descriptor file, the
// embedded descriptor of a sparse header that holds no disk of its own (a capacity of 0);
// nullopt for a sparse extent that is the whole disk, whose embedded descriptor QEMU ignores.
std::optional<std::uint64_t> vmdkDescriptorOffset(HeaderSector first);

// The extent names of a descriptor's lines, as QEMU reads them ("RW <sectors> <type> "<name>"
// ..."); a name is resolved against the descriptor's folder unless it is absolute.
std::vector<std::string> vmdkExtentNames(std::string_view descriptor);

}  // namespace platform::disk
