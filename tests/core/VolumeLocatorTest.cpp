// SPDX-License-Identifier: GPL-3.0-or-later
// Where drive C: is on a disk image, and what an image that holds none is refused for.
#include "DiskImages.h"
#include "DriveFailures.h"
#include "ImageVolumes.h"
#include "Sandbox.h"

#include "platform/base/Failure.h"
#include "platform/image/ImageExport.h"
#include "platform/image/VolumeLocator.h"

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;
namespace disk = platform::disk;
using platform::Failure;
using platform::FailureCode;
using namespace test_images;

namespace {

TEST_F(SandboxTest, LocatesTheVolumeThatDosCallsC) {
    const fs::path image = sandbox.root() / "disk.img";
    makeBlank(image, 80 * 1024 * 1024);
    // Linux, then two FAT partitions of which the later one is active.
    writeMbr(image,
             {{0x83, false, 2048, 20480}, {0x06, false, 22528, kSmallDisk}, {0x0B, true, 63488, 80000}});
    formatFat(image, 16, 22528, kSmallDisk);
    formatFat(image, 32, 63488, 80000);
    disk::VolumeLocation found = disk::locateVolume(image, "c:\\");
    EXPECT_EQ(found.partition, 3);
    EXPECT_EQ(found.partitionType, 0x0B);
    EXPECT_EQ(found.offset, 63488ull * kSector);
    EXPECT_EQ(found.fatType, disk::FatType::Fat32);
    EXPECT_EQ(found.kind, disk::ImageKind::Raw);

    // Without an active FAT partition, the first FAT partition; an active Linux one does not count.
    writeMbr(image,
             {{0x83, true, 2048, 20480}, {0x06, false, 22528, kSmallDisk}, {0x0B, false, 63488, 80000}});
    found = disk::locateVolume(image, "c:\\");
    EXPECT_EQ(found.partition, 2);
    EXPECT_EQ(found.offset, 22528ull * kSector);
    EXPECT_EQ(found.fatType, disk::FatType::Fat16);

    appendVhdFooter(image);
    found = disk::locateVolume(image, "c:\\");
    EXPECT_EQ(found.kind, disk::ImageKind::FixedVhd);
    EXPECT_EQ(found.partition, 2);
}

TEST_F(SandboxTest, ABareVolumeIsTheDriveWhateverItsFatType) {
    const std::pair<int, disk::FatType> types[] = {
        {12, disk::FatType::Fat12}, {16, disk::FatType::Fat16}, {32, disk::FatType::Fat32}};
    for (const auto& [bits, type] : types) {
        const fs::path image = sandbox.root() / ("bare" + std::to_string(bits) + ".ima");
        makeBareVolume(image, bits, bits == 12 ? kFloppy : bits == 16 ? kSmallDisk : 80000);
        const disk::VolumeLocation found = disk::locateVolume(image, "c:\\");
        EXPECT_EQ(found.fatType, type) << bits;
        EXPECT_EQ(found.offset, 0u);
        EXPECT_EQ(found.partition, 0);
    }
}

// Told apart by their signatures, damaged images are refused with QEMU's reason; where QEMU's
// daemon is missing, with its package and the way to convert them, never onto the input itself.
TEST_F(SandboxTest, ImagesInOtherFormatsAreRefusedWithTheReasonOrTheWayToConvertThem) {
    struct Case {
        const char* name;
        std::string header;
        std::uint32_t vhdFooterType;  // 0: none
        const char* format;
        const char* output;  // of the conversion, never the input; nullptr: none helps
    };
    const Case cases[] = {
        {"win95.qcow2", std::string("QFI\xfb\0\0\0\3", 8), 0, "qcow2 image", "win95.img"},
        {"win95.img", std::string("QFI\xfb\0\0\0\3", 8), 0, "qcow2 image", "win95-raw.img"},
        {"win95.vhd", vhdFooter(3), 3, "dynamic VHD", "win95.img"},
        {"child.vhd", vhdFooter(4), 4, "differencing VHD", nullptr},
        {"win95.vmdk", "KDMV", 0, "VMDK image", "win95.img"},
        {"win95.vhdx", "vhdxfile", 0, "VHDX image", "win95.img"},
    };
    const bool exportable = !disk::missingExportHelper();
    const std::string path = std::getenv("PATH");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path image = sandbox.root() / c.name;
        makeBlank(image, 64 * 1024);
        std::fstream(image, std::ios::in | std::ios::out | std::ios::binary) << c.header;
        if (c.vhdFooterType) appendVhdFooter(image, c.vhdFooterType);
        const Failure failure = failureOf([&] { disk::locateVolume(image, "c:\\logo.sys"); });
        // Refused by what it is, not for a fault of its own.
        EXPECT_EQ(failure.code(), c.output ? FailureCode::DeviceIo : FailureCode::PathFileAccess);
        EXPECT_EQ(failure.path(), "c:\\logo.sys");
        const std::string text = failure.description();
        EXPECT_NE(text.find(std::string("is a ") + c.format), std::string::npos) << text;
        if (exportable && c.output) {
            EXPECT_NE(text.find("that QEMU cannot open: "), std::string::npos) << text;
        }

        setVariable("PATH", (sandbox.root() / "no-qemu").c_str());
        const std::string withoutQemu =
            failureOf([&] { disk::locateVolume(image, "c:\\logo.sys"); }).description();
        setVariable("PATH", path.c_str());
        EXPECT_NE(withoutQemu.find(std::string("is a ") + c.format), std::string::npos) << withoutQemu;
        if (!c.output) continue;
        const fs::path output = sandbox.root() / c.output;
        EXPECT_NE(
            withoutQemu.find("qemu-img convert -O raw " + image.string() + " " + output.string() + ")"),
            std::string::npos)
            << withoutQemu;
    }
    const fs::path unformatted = sandbox.root() / "blank.img";
    makeBlank(unformatted, 1024 * 1024);
    EXPECT_EQ(failureOf([&] { disk::locateVolume(unformatted, "c:\\"); }).code(), FailureCode::DeviceIo);
}
}  // namespace
