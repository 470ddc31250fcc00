// SPDX-License-Identifier: GPL-3.0-or-later
// The headers read as QEMU reads them: what it would take for another format, or refuse, is
// told here alike, and what it leaves alone is left alone.
#include "DiskImages.h"
#include "Sandbox.h"

#include "platform/image/ImageHeaders.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>

namespace disk = platform::disk;
using disk::ImageKind;

namespace {

using Sector = std::array<std::uint8_t, disk::kHeaderSector>;

Sector sectorOf(const std::string& bytes) {
    Sector sector{};
    std::memcpy(sector.data(), bytes.data(), std::min(bytes.size(), sector.size()));
    return sector;
}

// A qcow2 header of `version` with 64 KiB clusters, a whole v3 header, and `crypt`.
std::string qcow2(std::uint32_t version, std::uint32_t crypt, std::uint64_t incompatible = 0) {
    std::string header(512, '\0');
    const auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) header[at + i] = char(value >> (24 - 8 * i));
    };
    header.replace(0, 4, "QFI\xfb");
    put32(4, version);
    put32(20, 16);
    put32(32, crypt);
    put32(76, static_cast<std::uint32_t>(incompatible));
    put32(100, 104);
    return header;
}

TEST(ImageHeaders, FormatsAndRefusalsAreTheOnesQemuWouldSee) {
    std::string damagedFooter = test_images::vhdFooter(2);
    damagedFooter[100] ^= 1;
    struct Case {
        const char* what;
        std::string first, last;
        ImageKind kind;
        std::optional<std::string> refusal;
    };
    const Case cases[] = {
        {"a fixed VHD", "", test_images::vhdFooter(2), ImageKind::FixedVhd, std::nullopt},
        {"raw data that ends as a footer whose checksum fails", "", damagedFooter, ImageKind::Raw,
         std::nullopt},
        {"a dynamic VHD by its footer alone", "", test_images::vhdFooter(3), ImageKind::DynamicVhd,
         std::nullopt},
        {"a differencing VHD", test_images::vhdFooter(4), "", ImageKind::DynamicVhd,
         "is a differencing VHD, which QEMU cannot open: merge it into its parent first"},
        {"an AES-encrypted qcow2", qcow2(2, 1), "", ImageKind::Qcow2,
         "is encrypted, and its key is not known here"},
        {"a LUKS-encrypted qcow2", qcow2(3, 2), "", ImageKind::Qcow2,
         "is encrypted, and its key is not known here"},
        {"a qcow2 with a data file", qcow2(3, 0, 4), "", ImageKind::Qcow2,
         "keeps its data in another file, which Vantrel does not open"},
        {"a crypt method that QEMU does not know", qcow2(3, 3), "", ImageKind::Qcow2, std::nullopt},
        {"qcow version 1", qcow2(1, 5), "", ImageKind::Qcow2, std::nullopt},
        {"the signature and nothing more", "QFI\xfb", "", ImageKind::Qcow2, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Sector first = sectorOf(c.first), last = sectorOf(c.last);
        EXPECT_EQ(disk::kindBySignature(first, last), c.kind);
        EXPECT_EQ(disk::refusalByHeaders(c.kind, first, last), c.refusal);
    }
}

// The backing file as a qcow2 that qemu-img made names it, read from the start of the file; a
// header that QEMU would refuse, or that says more than the bytes given, is left to QEMU.
TEST(ImageHeaders, AQcow2sBackingFileIsReadAsQemuReadsItOrLeftToIt) {
    const Sandbox sandbox;
    const std::filesystem::path overlay = sandbox.root() / "top.qcow2";
    writeFile(sandbox.root() / "base.img", std::string(1 << 20, '\0'));
    const auto startOf = [&](const std::vector<std::string>& create) {
        test_images::qemuImg(create);
        return readFile(overlay).substr(0, 64 * 1024);
    };
    const auto backingOf = [](const std::string& start) {
        return disk::qcow2BackingOf({reinterpret_cast<const std::uint8_t*>(start.data()), start.size()});
    };
    const std::string relative =
        startOf({"create", "-q", "-f", "qcow2", "-F", "raw", "-b", "base.img", overlay.string()});
    ASSERT_TRUE(backingOf(relative));
    EXPECT_EQ(backingOf(relative)->name, "base.img");
    EXPECT_EQ(backingOf(relative)->format, "raw");
    const std::string none = startOf({"create", "-q", "-f", "qcow2", overlay.string(), "1M"});
    ASSERT_TRUE(backingOf(none));
    EXPECT_EQ(backingOf(none)->name, "");
    EXPECT_EQ(backingOf(none)->format, "");

    const auto put32 = [](std::string bytes, std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = char(value >> (24 - 8 * i));
        return bytes;
    };
    const std::size_t nameAt = std::uint8_t(relative[15]) | std::uint8_t(relative[14]) << 8;
    std::string cut = relative;
    cut[nameAt + 4] = '\0';
    EXPECT_EQ(backingOf(cut)->name, "base");
    // The first extension is the backing format's, just past the header: its length follows its
    // magic.
    const std::size_t formatLength = (std::uint8_t(relative[102]) << 8 | std::uint8_t(relative[103])) + 4;
    const std::pair<const char*, std::string> leftToQemu[] = {
        {"a name longer than QEMU reads", put32(relative, 16, 1024)},
        {"a name past the bytes given", relative.substr(0, nameAt + 4)},
        {"an extension that runs past the name", put32(relative, formatLength, 0x10000)},
        {"a backing format longer than QEMU reads", put32(relative, formatLength, 16)},
        {"no qcow2", std::string(512, '\0')},
    };
    for (const auto& [what, start] : leftToQemu) EXPECT_FALSE(backingOf(start)) << what;
}

TEST(ImageHeaders, AVmdkDescriptorIsWhereAndAsQemuReadsIt) {
    std::string sparse(512, '\0');
    sparse.replace(0, 4, "KDMV");
    sparse[28] = 1;  // the descriptor in sector 1
    EXPECT_EQ(disk::vmdkDescriptorOffset(sectorOf("# Disk DescriptorFile\n")), 0u);
    EXPECT_EQ(disk::vmdkDescriptorOffset(sectorOf(sparse)), 512u);
    sparse[12] = 8;  // a capacity: the sparse file is the disk, its descriptor ignored
    EXPECT_EQ(disk::vmdkDescriptorOffset(sectorOf(sparse)), std::nullopt);

    const std::string descriptor =
        "createType=\"monolithicFlat\"\n"
        "RW 2048 FLAT \"disk-flat.vmdk\" 0\n"
        "RDONLY 8 FLAT \"read-only.vmdk\" 0\n"  // QEMU opens RW extents alone
        "  RW   16\tSPARSE \"../up.vmdk\"\r\n"
        "RW 0 FLAT \"empty.vmdk\" 0\n"
        "RW 8 ZERO\n"
        "RW 8 FLAT \"/abs\"olute\" 0\n"
        "RW\n8\nVMFS\n\"lines.vmdk\"\n";  // a field's white space may span lines
    EXPECT_EQ(disk::vmdkExtentNames(descriptor),
              (std::vector<std::string>{"disk-flat.vmdk", "../up.vmdk", "/abs", "lines.vmdk"}));
    using namespace std::string_literals;
    EXPECT_EQ(disk::vmdkExtentNames("RW 8 FLAT \"a\" 0\n\0RW 8 FLAT \"b\" 0\n"s),
              std::vector<std::string>{"a"});
}

}  // namespace
