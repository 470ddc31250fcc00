// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/ImageHeaders.h"

#include "platform/base/ByteOrder.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace platform::disk {

namespace {

bool startsWith(HeaderSector s, std::string_view magic) {
    return std::memcmp(s.data(), magic.data(), magic.size()) == 0;
}

// The VHD footer: "conectix", ..., the disk type at 60, the checksum at 64 (the ones' complement
// of the sum of every other byte).
constexpr std::size_t kVhdDiskType = 60;
constexpr std::size_t kVhdChecksum = 64;
constexpr std::uint32_t kFixedVhd = 2;
constexpr std::uint32_t kDifferencingVhd = 4;

// The qcow2 header, big-endian: the cluster size's bits at 20, the encryption at 32; from
// version 3 the incompatible features at 72 and the header's length at 100.
constexpr std::size_t kQcow2ClusterBits = 20;
constexpr std::size_t kQcow2CryptMethod = 32;
constexpr std::size_t kQcow2Incompatible = 72;
constexpr std::size_t kQcow2HeaderLength = 100;
constexpr std::uint32_t kQcow3HeaderBytes = 104;
constexpr std::uint64_t kQcow2ExternalData = 1u << 2;
// Its backing file's name: the offset at 8 and the length at 16; QEMU reads at most 1023 bytes.
// Version 2's header ends at 72; the extensions follow the header, the backing format's among them.
constexpr std::size_t kQcow2BackingNameAt = 8;
constexpr std::size_t kQcow2BackingNameBytes = 16;
constexpr std::uint64_t kQcow2LongestName = 1023;
constexpr std::uint64_t kQcow2Version2HeaderBytes = 72;
constexpr std::uint32_t kQcow2BackingFormat = 0xE2792ACA;
constexpr std::uint64_t kQcow2LongestFormat = 16;  // QEMU's room for it, its NUL included

// The MBR's four primary entries from 446, 16 bytes each: the boot flag, the type at 4, the
// first sector at 8 and the count of sectors at 12 (the CHS fields between are not read).
constexpr std::size_t kPartitionTable = 446;
constexpr std::size_t kPartitionEntries = 4;

struct MbrEntry {
    static constexpr std::size_t kBytes = 16;
    std::uint8_t bootFlag = 0;
    std::uint8_t type = 0;
    std::uint32_t firstSector = 0;
    std::uint32_t sectorCount = 0;

    static MbrEntry decode(std::span<const std::uint8_t, kBytes> raw) {
        return {raw[0], raw[4], le32(raw, 8), le32(raw, 12)};
    }
};
static_assert(kPartitionTable + kPartitionEntries * MbrEntry::kBytes == 510);

bool isFatPartitionType(std::uint8_t type) {
    switch (type) {
    case 0x01:
    case 0x04:
    case 0x06:
    case 0x0B:
    case 0x0C:
    case 0x0E: return true;
    default: return false;
    }
}

// A VMDK4 sparse header: "KDMV", version, flags, then the capacity and the descriptor's place,
// both in sectors.
constexpr std::size_t kVmdkCapacity = 12;
constexpr std::size_t kVmdkDescriptorSector = 28;

// The reading of C's sscanf(line, "%10s %" SCNd64 " %10s \"%511[^\n\r\"]\"", ...) that QEMU
// parses an extent line with; like it, a field's leading white space may span lines.
class Scan {
public:
    explicit Scan(std::string_view text) : text_(text) {}

    std::optional<std::string> word() {
        skipSpace();
        const std::size_t start = at_;
        while (at_ < text_.size() && at_ - start < 10 && !isSpace(text_[at_])) ++at_;
        if (at_ == start) return std::nullopt;
        return std::string(text_.substr(start, at_ - start));
    }
    std::optional<long long> number() {
        skipSpace();
        const std::size_t start = at_;
        if (at_ < text_.size() && (text_[at_] == '-' || text_[at_] == '+')) ++at_;
        const std::size_t digits = at_;
        long long value = 0;
        for (; at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9'; ++at_)
            value = std::min(value * 10 + (text_[at_] - '0'), 1LL << 53);
        if (at_ == digits) return std::nullopt;
        return text_[start] == '-' ? -value : value;
    }
    std::optional<std::string> quotedName() {
        skipSpace();
        if (at_ >= text_.size() || text_[at_] != '"') return std::nullopt;
        const std::size_t start = ++at_;
        while (at_ < text_.size() && at_ - start < 511 && std::strchr("\n\r\"", text_[at_]) == nullptr)
            ++at_;
        if (at_ == start) return std::nullopt;
        return std::string(text_.substr(start, at_ - start));
    }

private:
    static bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    void skipSpace() {
        while (at_ < text_.size() && isSpace(text_[at_])) ++at_;
    }
    std::string_view text_;
    std::size_t at_ = 0;
};

bool isExtentType(const std::string& type) {
    static constexpr std::array<std::string_view, 5> kTypes = {"FLAT", "SPARSE", "VMFS", "VMFSSPARSE",
                                                               "SESPARSE"};
    return std::find(kTypes.begin(), kTypes.end(), type) != kTypes.end();
}

// The name of the extent that the line at the start of `text` opens, if it opens one. A blank
// line is passed over: what its scan would find past it, the next line's finds.
std::optional<std::string> extentOpenedBy(std::string_view text) {
    const std::string_view line = text.substr(0, text.find('\n'));
    if (line.find_first_not_of(" \t\v\f\r") == std::string_view::npos) return std::nullopt;
    Scan scan(text);
    const std::optional<std::string> access = scan.word();
    if (access != "RW") return std::nullopt;
    const std::optional<long long> sectors = scan.number();
    const std::optional<std::string> type = scan.word();
    if (!sectors || *sectors <= 0 || !type || !isExtentType(*type)) return std::nullopt;
    return scan.quotedName();
}

}  // namespace

ImageKind kindBySignature(HeaderSector first, HeaderSector last) {
    if (startsWith(first, "QFI\xfb")) return ImageKind::Qcow2;
    if (startsWith(first, std::string_view("QED\0", 4))) return ImageKind::Qed;
    if (startsWith(first, "vhdxfile")) return ImageKind::Vhdx;
    if (startsWith(first, "conectix")) return ImageKind::DynamicVhd;
    if (startsWith(first, "KDMV") || startsWith(first, "# Disk DescriptorFile")) return ImageKind::Vmdk;
    if (le32(first, 64) == 0xbeda107f) return ImageKind::Vdi;
    if (const std::optional<VhdFooter> footer = vhdFooterOf(last))
        return footer->diskType == kFixedVhd ? ImageKind::FixedVhd : ImageKind::DynamicVhd;
    return ImageKind::Raw;
}

std::optional<VhdFooter> vhdFooterOf(HeaderSector sector) {
    if (!startsWith(sector, "conectix")) return std::nullopt;
    std::uint32_t sum = 0;
    for (std::size_t at = 0; at < sector.size(); ++at)
        if (at < kVhdChecksum || at >= kVhdChecksum + 4) sum += sector[at];
    if (~sum != be32(sector, kVhdChecksum)) return std::nullopt;
    return VhdFooter{be32(sector, kVhdDiskType)};
}

std::optional<Qcow2Header> qcow2HeaderOf(HeaderSector first) {
    if (!startsWith(first, "QFI\xfb")) return std::nullopt;
    Qcow2Header header;
    header.version = be32(first, 4);
    const std::uint32_t clusterBits = be32(first, kQcow2ClusterBits);
    if ((header.version != 2 && header.version != 3) || clusterBits < 9 || clusterBits > 21)
        return std::nullopt;
    if (header.version == 3) {
        const std::uint32_t length = be32(first, kQcow2HeaderLength);
        if (length < kQcow3HeaderBytes || length > 1u << clusterBits) return std::nullopt;
        header.incompatibleFeatures = be64(first, kQcow2Incompatible);
    }
    header.cryptMethod = be32(first, kQcow2CryptMethod);
    return header;
}

std::optional<Qcow2Backing> qcow2BackingOf(std::span<const std::uint8_t> start) {
    if (start.size() < kHeaderSector) return std::nullopt;
    const std::optional<Qcow2Header> header = qcow2HeaderOf(start.first<kHeaderSector>());
    if (!header) return std::nullopt;
    const std::uint64_t clusterBytes = std::uint64_t{1} << be32(start, kQcow2ClusterBits);
    const std::uint64_t nameAt = be64(start, kQcow2BackingNameAt);
    const std::uint64_t nameBytes = be32(start, kQcow2BackingNameBytes);
    Qcow2Backing backing;
    if (nameAt != 0) {
        if (nameAt >= clusterBytes || nameBytes > kQcow2LongestName || nameBytes > clusterBytes - nameAt ||
            nameBytes > start.size() || nameAt > start.size() - nameBytes)
            return std::nullopt;
        const auto name = start.subspan(nameAt, nameBytes);
        backing.name.assign(name.begin(), std::find(name.begin(), name.end(), std::uint8_t{0}));
    }
    // The extensions run from the end of the header to the name, else to the end of the cluster:
    // each a magic, a length and its data padded to 8 bytes, up to a magic of 0.
    const std::uint64_t end = nameAt != 0 ? nameAt : clusterBytes;
    std::uint64_t at = header->version == 3 ? be32(start, kQcow2HeaderLength) : kQcow2Version2HeaderBytes;
    while (at < end) {
        if (at + 8 > start.size() || at + 8 > end) return std::nullopt;
        const std::uint32_t magic = be32(start, at), length = be32(start, at + 4);
        at += 8;
        if (length > end - at) return std::nullopt;
        if (magic == 0) break;
        if (magic == kQcow2BackingFormat) {
            if (length >= kQcow2LongestFormat || at + length > start.size()) return std::nullopt;
            const auto format = start.subspan(at, length);
            backing.format.assign(format.begin(),
                                  std::find(format.begin(), format.end(), std::uint8_t{0}));
        }
        at += (std::uint64_t{length} + 7) & ~std::uint64_t{7};
    }
    return backing;
}

std::optional<std::string> refusalByHeaders(ImageKind kind, HeaderSector first, HeaderSector last) {
    if (kind == ImageKind::DynamicVhd) {
        // QEMU reads the copy at the start when there is one.
        const std::optional<VhdFooter> footer = vhdFooterOf(startsWith(first, "conectix") ? first : last);
        if (footer && footer->diskType == kDifferencingVhd)
            return "is a differencing VHD, which QEMU cannot open: merge it into its parent first";
    }
    if (kind != ImageKind::Qcow2) return std::nullopt;
    const std::optional<Qcow2Header> header = qcow2HeaderOf(first);
    if (!header) return std::nullopt;
    if (header->cryptMethod == 1 || header->cryptMethod == 2)
        return "is encrypted, and its key is not known here";
    if ((header->incompatibleFeatures & kQcow2ExternalData) != 0)
        return "keeps its data in another file, which Vantrel does not open";
    return std::nullopt;
}

bool hasBootSignature(HeaderSector sector) { return sector[510] == 0x55 && sector[511] == 0xAA; }

std::optional<PrimaryPartition> dosDriveC(HeaderSector mbr) {
    std::optional<PrimaryPartition> chosen;
    for (std::size_t index = 0; index < kPartitionEntries; ++index) {
        const MbrEntry entry = MbrEntry::decode(
            mbr.subspan(kPartitionTable + index * MbrEntry::kBytes).first<MbrEntry::kBytes>());
        const PrimaryPartition partition{static_cast<int>(index) + 1, entry.type, entry.bootFlag == 0x80,
                                         std::uint64_t{entry.firstSector} * kHeaderSector};
        if (!isFatPartitionType(partition.type) || entry.sectorCount == 0) continue;
        if (partition.active) return partition;
        if (!chosen) chosen = partition;
    }
    return chosen;
}

std::optional<std::uint64_t> vmdkDescriptorOffset(HeaderSector first) {
    if (startsWith(first, "COWD")) return std::nullopt;  // VMDK3 has no descriptor
    if (!startsWith(first, "KDMV")) return 0;
    const std::uint64_t sector = le64(first, kVmdkDescriptorSector);
    if (le64(first, kVmdkCapacity) != 0 || sector == 0) return std::nullopt;
    return sector << 9;  // as QEMU shifts it
}

std::vector<std::string> vmdkExtentNames(std::string_view descriptor) {
    descriptor = descriptor.substr(0, std::min(descriptor.find('\0'), kVmdkDescriptorBytes));
    std::vector<std::string> names;
    for (std::size_t line = 0; line < descriptor.size();) {
        if (std::optional<std::string> name = extentOpenedBy(descriptor.substr(line)))
            names.push_back(std::move(*name));
        const std::size_t end = descriptor.find('\n', line);
        line = end == std::string_view::npos ? descriptor.size() : end + 1;
    }
    return names;
}

}  // namespace platform::disk
