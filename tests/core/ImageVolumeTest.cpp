// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskImages.h"
#include "DriveFailures.h"
#include "Sandbox.h"

#include "platform/image/DiskImage.h"
#include "platform/image/VolumeLocator.h"
#include "platform/base/Failure.h"
#include "platform/image/ImageExport.h"
#include "platform/image/ImageLock.h"
#include "platform/image/ImageVolume.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

namespace fs = std::filesystem;
namespace disk = platform::disk;
using platform::Failure;
using platform::FailureCode;
using namespace test_images;

namespace {

// mtools' rename stores an 8.3 name in capitals; FAT ignores the case anyway.
std::vector<std::string> namesOf(const std::vector<disk::Entry>& entries) {
    std::vector<std::string> names;
    for (const disk::Entry& entry : entries) {
        std::string name = entry.name;
        if (name == entry.shortName)
            std::transform(name.begin(), name.end(), name.begin(),
                           [](char c) { return char(std::toupper(c)); });
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// 20 MiB: FAT16 by default; FAT32 with one-sector clusters.
constexpr std::uint32_t kSmallDisk = 40960;
constexpr std::uint32_t kFloppy = 2880;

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

class ImageVolumeTest : public SandboxTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        image = sandbox.root() / "win95.img";
        const int bits = GetParam();
        offset = makePartitionedImage(image, bits,
                                      bits == 12   ? kFloppy
                                      : bits == 16 ? kSmallDisk
                                                   : 80000,
                                      "WIN95");
        mtools(image, offset, {"mmd", "::WINDOWS"});
        putFile(image, offset, "WINDOWS/logow.sys", "old shutdown");
        putFile(image, offset, "LOGO.SYS", "old startup");
    }
    disk::ImageVolume volume(const std::string& userPath = "c:\\x") {
        return disk::ImageVolume(disk::locateVolume(image, userPath), userPath);
    }
    fs::path image;
    std::uint64_t offset = 0;
};

TEST_P(ImageVolumeTest, EveryFileOperationWorksWithNamesInEitherCase) {
    EXPECT_EQ(volume().find({"logo.sys"})->size, 11u);
    EXPECT_TRUE(volume().find({"Windows"})->folder);
    EXPECT_FALSE(volume().find({"none.sys"}));
    EXPECT_EQ(textOf(volume().read({"windows", "LOGOW.SYS"})), "old shutdown");

    volume().replace({"WINDOWS", "LOGOW.SYS"}, bytesOf("new shutdown"));
    volume().replace({"windows", "Long Name Picture.bmp"}, bytesOf("picture"));
    volume().replace({"windows", "[old].bmp"}, bytesOf("brackets"));
    EXPECT_EQ(typeFile(image, offset, "WINDOWS/logow.sys"), "new shutdown");
    EXPECT_EQ(typeFile(image, offset, "windows/long name picture.bmp"), "picture");
    EXPECT_EQ(textOf(volume().read({"WINDOWS", "LONG NAME PICTURE.BMP"})), "picture");
    EXPECT_EQ(textOf(volume().read({"windows", "[OLD].BMP"})), "brackets");
    const std::optional<disk::Entry> shortName = volume().find({"WINDOWS", "LONGNA~1.BMP"});
    ASSERT_TRUE(shortName);
    EXPECT_EQ(shortName->name, "Long Name Picture.bmp");
    // The replaced file keeps its stored name; no temporary file is left.
    EXPECT_EQ(namesOf(volume().list({"Windows"})),
              (std::vector<std::string>{"LOGOW.SYS", "Long Name Picture.bmp", "[old].bmp"}));

    volume().makeDirectory({"Program Files"});
    EXPECT_TRUE(volume().find({"PROGRAM FILES"})->folder);
    volume().remove({"Logo.Sys"});
    EXPECT_FALSE(volume().find({"LOGO.SYS"}));
    volume().replace({"logo.sys"}, {});
    EXPECT_EQ(volume().find({"LOGO.SYS"})->size, 0u);

    const disk::VolumeDetails details = volume().details();
    EXPECT_EQ(details.label, "WIN95");
    EXPECT_GT(details.freeBytes, 0u);
}

TEST_P(ImageVolumeTest, FailuresCarryTheFolderDrivesNumbers) {
    const auto code = [this](const std::function<void(disk::ImageVolume&)>& operation) {
        disk::ImageVolume on = volume("c:\\typed");
        const Failure failure = failureOf([&] { operation(on); });
        EXPECT_EQ(failure.path(), "c:\\typed");
        return failure.code();
    };
    EXPECT_EQ(code([](auto& v) { v.read({"none.sys"}); }), FailureCode::FileNotFound);
    EXPECT_EQ(code([](auto& v) { v.read({"none", "logo.sys"}); }), FailureCode::PathNotFound);
    EXPECT_EQ(code([](auto& v) { v.read({"logo.sys", "x"}); }), FailureCode::PathNotFound);
    EXPECT_EQ(code([](auto& v) { v.read({"windows"}); }), FailureCode::PathFileAccess);
    EXPECT_EQ(code([](auto& v) { v.remove({"none.sys"}); }), FailureCode::FileNotFound);
    EXPECT_EQ(code([](auto& v) { v.remove({"windows"}); }), FailureCode::PathFileAccess);
    EXPECT_EQ(code([](auto& v) { v.replace({"none", "logo.sys"}, {}); }), FailureCode::PathNotFound);
    EXPECT_EQ(code([](auto& v) { v.replace({"windows"}, {}); }), FailureCode::PathFileAccess);
    EXPECT_EQ(code([](auto& v) { v.replace({"a*b.sys"}, {}); }), FailureCode::BadFileName);
    EXPECT_EQ(code([](auto& v) { v.makeDirectory({"WINDOWS"}); }), FailureCode::PathFileAccess);
    EXPECT_EQ(code([](auto& v) { v.makeDirectory({"none", "sub"}); }), FailureCode::PathNotFound);
}

TEST_P(ImageVolumeTest, AReadOnlyFileIsNeitherReplacedNorDeleted) {
    mtools(image, offset, {"mattrib", "+r", "+h", "::LOGO.SYS"});
    for (const auto& operation :
         std::vector<std::function<void()>>{[&] { volume().replace({"logo.sys"}, bytesOf("new")); },
                                            [&] { volume().remove({"logo.sys"}); }}) {
        const Failure failure = failureOf(operation);
        EXPECT_EQ(failure.code(), FailureCode::PermissionDenied);
        EXPECT_NE(failure.description().find("read-only"), std::string::npos);
    }
    EXPECT_EQ(typeFile(image, offset, "LOGO.SYS"), "old startup");
    // The hidden attribute of a replaced file stays.
    mtools(image, offset, {"mattrib", "-r", "::LOGO.SYS"});
    volume().replace({"logo.sys"}, bytesOf("new"));
    EXPECT_NE(mtools(image, offset, {"mattrib", "::LOGO.SYS"}).find('H'), std::string::npos);
}

TEST_P(ImageVolumeTest, AKilledWritesTemporaryFileGoesWithTheNextWrite) {
    putFile(image, offset, "WINDOWS/~VT0A1B2.TMP", "half a logo");
    putFile(image, offset, "WINDOWS/~VTNOTMINE.TMP", "the user's");
    volume().replace({"WINDOWS", "LOGOW.SYS"}, bytesOf("new shutdown"));
    EXPECT_EQ(namesOf(volume().list({"WINDOWS"})),
              (std::vector<std::string>{"LOGOW.SYS", "~VTNOTMINE.TMP"}));
}

// mcopy writes a new file's data, then its folder entry, then the FAT; mren and mdel write their
// folder entries before the FAT too. Each state that a kill between two of those writes leaves
// is cleared by the next write, which leaves a volume that fsck.fat finds nothing wrong with.
TEST_P(ImageVolumeTest, WhatAKilledWriteLeftIsClearedByTheNextOne) {
    const std::uint32_t logo = clustersOf(image, offset, "LOGO.SYS").front();
    struct Case {
        const char* what;
        std::function<void()> kill;
    };
    const Case cases[] = {
        {"a copy killed before it wrote the FAT",
         [&] { appendRootEntries(image, offset, shortEntry("~VT0A1B2TMP", 0x20, logo + 100, 3000)); }},
        {"a rename killed between its two folder entries",
         [&] { appendRootEntries(image, offset, shortEntry("~VT0A1B3TMP", 0x20, logo, 11)); }},
        {"a deletion killed before it wrote the FAT",
         [&] {
             putFile(image, offset, "~VT0A1B4.TMP", std::string(3000, 'h'));
             deleteRootEntry(image, offset, "~VT0A1B4TMP");
         }},
    };
    const std::string pristine = readAt(image, 0, fs::file_size(image));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeAt(image, 0, pristine);
        c.kill();
        volume().replace({"LOGO.SYS"}, bytesOf("new startup"));
        EXPECT_EQ(typeFile(image, offset, "LOGO.SYS"), "new startup");
        EXPECT_EQ(namesOf(volume().list({})), (std::vector<std::string>{"LOGO.SYS", "WINDOWS"}));
        std::string said;
        EXPECT_EQ(checkVolume(image, offset, said), 0) << said;
    }
    // Restore clears them too.
    writeAt(image, 0, pristine);
    cases[1].kill();
    volume().remove({"LOGO.SYS"});
    EXPECT_EQ(namesOf(volume().list({})), std::vector<std::string>{"WINDOWS"});
    std::string said;
    EXPECT_EQ(checkVolume(image, offset, said), 0) << said;
}

// mdel would free the linked part of the chain and write the FAT's first entries for the rest.
TEST_P(ImageVolumeTest, AStagingFileThatTheFatHoldsInPartIsLeftToFsck) {
    putFile(image, offset, "~VT0A1B5.TMP", std::string(3000, 'h'));
    const std::vector<std::uint32_t> staged = clustersOf(image, offset, "~VT0A1B5.TMP");
    setFatEntry(image, offset, staged[1], 0);
    const std::string killed = readAt(image, 0, fs::file_size(image));
    const Failure failure = failureOf([&] { volume().replace({"LOGO.SYS"}, bytesOf("new startup")); });
    EXPECT_EQ(failure.code(), FailureCode::DeviceIo);
    EXPECT_NE(failure.description().find("the clusters of the file ~VT0A1B5.TMP break off after cluster " +
                                         std::to_string(staged[1]) + ", whose entry in the FAT is free"),
              std::string::npos)
        << failure.description();
    EXPECT_NE(failure.description().find("repair the volume with fsck.fat"), std::string::npos);
    EXPECT_TRUE(readAt(image, 0, fs::file_size(image)) == killed);
}

INSTANTIATE_TEST_SUITE_P(FatTypes, ImageVolumeTest, testing::Values(12, 16, 32),
                         [](const auto& fatType) { return "Fat" + std::to_string(fatType.param); });

TEST_F(SandboxTest, AFullVolumeFailsAndKeepsTheOldFileWhole) {
    const fs::path image = sandbox.root() / "full.img";
    makeBareVolume(image, 12, 720);
    putFile(image, 0, "LOGO.SYS", "old startup");
    disk::ImageVolume volume(disk::locateVolume(image, "c:\\logo.sys"), "c:\\logo.sys");
    const Failure failure =
        failureOf([&] { volume.replace({"LOGO.SYS"}, std::vector<std::uint8_t>(400 * 1024, 7)); });
    EXPECT_EQ(failure.code(), FailureCode::DiskFull) << failure.what();
    // Says why a file smaller than the volume does not fit, and by how much.
    const std::string free = std::to_string(volume.details().freeBytes);
    EXPECT_NE(
        failure.description().find("the new file goes in beside the old one before it replaces it, so the "
                                   "volume needs 409600 bytes free, and it has " +
                                   free + ")"),
        std::string::npos)
        << failure.description();
    EXPECT_TRUE(typeFile(image, 0, "LOGO.SYS") == "old startup");
    EXPECT_EQ(namesOf(volume.list({})), std::vector<std::string>{"LOGO.SYS"});
}

// An mtools tool ahead of the real one on PATH that does the real tool's work, or none, and then
// fails as a write error part-way through does.
class FailingToolTest : public SandboxTest {
protected:
    void SetUp() override {
        image = sandbox.root() / "win95.img";
        makeBareVolume(image, 12, 2880);
        putFile(image, 0, "LOGO.SYS", "old startup");
        path = std::getenv("PATH");
    }
    void TearDown() override { ::setenv("PATH", path.c_str(), 1); }
    void failing(const std::string& tool, bool doesItsWork) {
        const fs::path tools = sandbox.root() / "tools";
        fs::create_directories(tools);
        std::ofstream(tools / tool) << "#!/bin/sh\n"
                                    << (doesItsWork ? "/usr/bin/" + tool + " \"$@\"\n" : "")
                                    << "echo 'Disk full' >&2\nexit 1\n";
        fs::permissions(tools / tool, fs::perms::owner_all);
        ::setenv("PATH", (tools.string() + ":" + path).c_str(), 1);
    }
    fs::path image;
    std::string path;
};

TEST_F(FailingToolTest, AFailedStepSaysWhatTheVolumeHoldsNow) {
    struct Case {
        const char* tool;
        bool doesItsWork;
        FailureCode code;
        const char* state;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"mren", true, FailureCode::DeviceIo, "the new file is in place", {"LOGO.SYS"}},
        {"mren", false, FailureCode::DiskFull, "the old file is in place", {"LOGO.SYS"}},
        {"mdel", true, FailureCode::DeviceIo, "the file is deleted", {}},
        {"mdel", false, FailureCode::DiskFull, "the file is still there", {"LOGO.SYS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + (c.doesItsWork ? " after its work" : " before it"));
        makeBareVolume(image, 12, 2880);
        putFile(image, 0, "LOGO.SYS", "old startup");
        failing(c.tool, c.doesItsWork);
        disk::ImageVolume volume(disk::locateVolume(image, "c:\\logo.sys"), "c:\\logo.sys");
        const Failure failure = failureOf([&] {
            if (std::string(c.tool) == "mren")
                volume.replace({"LOGO.SYS"}, bytesOf("new startup"));
            else
                volume.remove({"LOGO.SYS"});
        });
        ::setenv("PATH", path.c_str(), 1);
        EXPECT_EQ(failure.code(), c.code);
        EXPECT_NE(failure.description().find(std::string(c.tool) + " failed part-way (Disk full): " +
                                             c.state + "; check the volume with fsck.fat"),
                  std::string::npos)
            << failure.description();
        EXPECT_EQ(namesOf(volume.list({})), c.names);
    }
}

// A tool ahead of the real one on PATH that kills the qemu-storage-daemon serving the image, as
// the system may, waits until its view is gone, then does the real tool's work.
TEST_F(FailingToolTest, AViewOfQemusThatGoesAwayMidWriteIsSaidInASentence) {
    if (const std::optional<std::string> missing = disk::missingExportHelper())
        GTEST_SKIP() << "exports need " << *missing;
    const fs::path qcow2 = sandbox.root() / "win95.qcow2";
    qemuImg({"convert", "-O", "qcow2", image.string(), qcow2.string()});
    const std::pair<const char*, const char*> cases[] = {
        {"mcopy", "the file is as it was"},
        {"mren", "the file is as it was, or holds the new content"},
        {"mdel", "the file is deleted, or still there"},
    };
    for (const auto& [name, held] : cases) {
        const std::string tool = name;
        SCOPED_TRACE(tool);
        const fs::path tools = sandbox.root() / "tools";
        fs::create_directories(tools);
        std::ofstream(tools / tool) << R"sh(#!/bin/sh
for process in /proc/[0-9]*; do
  case "$(tr '\0' ' ' 2>/dev/null < $process/cmdline)" in
    qemu-storage-daemon*)sh" << qcow2.string()
                                    << R"sh(*) kill -9 ${process#/proc/} ;;
  esac
done
for argument; do [ "$previous" = -i ] && view=${argument%@@*}; previous=$argument; done
while [ -e "$view" ]; do sleep 0.01; done
exec /usr/bin/)sh" << tool << " \"$@\"\n";
        fs::permissions(tools / tool, fs::perms::owner_all);
        ::setenv("PATH", (tools.string() + ":" + path).c_str(), 1);
        disk::ImageVolume volume(disk::locateVolume(qcow2, "c:\\logo.sys"), "c:\\logo.sys");
        const Failure failure = failureOf([&] {
            if (tool == "mdel")
                volume.remove({"LOGO.SYS"});
            else
                volume.replace({"LOGO.SYS"}, bytesOf("new startup"));
        });
        ::setenv("PATH", path.c_str(), 1);
        fs::remove(tools / tool);
        EXPECT_EQ(failure.code(), FailureCode::DeviceIo);
        EXPECT_EQ(failure.description(),
                  "Device I/O error: c:\\logo.sys (the view of the disk image " + qcow2.string() +
                      " that qemu-storage-daemon served went away while it was written: " + held + ")");
    }
}

class LockedImageTest : public SandboxTest {
protected:
    void SetUp() override {
        image = sandbox.root() / "win95.img";
        offset = makePartitionedImage(image, 16, kSmallDisk);
        putFile(image, offset, "LOGO.SYS", "old startup");
    }
    void expectRefusedButReadable() {
        disk::ImageVolume volume(disk::locateVolume(image, "c:\\logo.sys"), "c:\\logo.sys");
        const Failure failure = failureOf([&] { volume.replace({"LOGO.SYS"}, bytesOf("new")); });
        EXPECT_EQ(failure.code(), FailureCode::PermissionDenied);
        EXPECT_NE(failure.description().find(
                      "The disk image " + image.string() +
                      " is in use by another program. Shut down the machine that uses it, then try "
                      "again."),
                  std::string::npos)
            << failure.description();
        EXPECT_EQ(textOf(volume.read({"LOGO.SYS"})), "old startup");
    }
    fs::path image;
    std::uint64_t offset = 0;
};

// Root too: an image that nobody may write is read-only, as a file is.
TEST_F(LockedImageTest, AReadOnlyImageIsRefusedByName) {
    fs::permissions(image, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string before = readAt(image, 0, fs::file_size(image));
    disk::ImageVolume volume(disk::locateVolume(image, "c:\\logo.sys"), "c:\\logo.sys");
    for (const auto& operation : std::vector<std::function<void()>>{
             [&] { volume.replace({"LOGO.SYS"}, bytesOf("new")); }, [&] { volume.remove({"LOGO.SYS"}); },
             [&] { volume.makeDirectory({"WINDOWS"}); }}) {
        const Failure failure = failureOf(operation);
        EXPECT_EQ(failure.code(), FailureCode::PermissionDenied);
        EXPECT_NE(failure.description().find("the disk image " + image.string() + " is read-only"),
                  std::string::npos)
            << failure.description();
    }
    EXPECT_EQ(readAt(image, 0, fs::file_size(image)), before);
    EXPECT_EQ(textOf(volume.read({"LOGO.SYS"})), "old startup");
}

// QEMU takes shared OFD locks on single bytes of its images (100 and up).
TEST_F(LockedImageTest, AnotherOpenFilesLockRefusesWrites) {
    const int fd = lockAsQemuDoes(image);
    ASSERT_GE(fd, 0);
    expectRefusedButReadable();
    ::close(fd);
    disk::ImageVolume(disk::locateVolume(image, "c:\\"), "c:\\").replace({"LOGO.SYS"}, bytesOf("new"));
    EXPECT_EQ(typeFile(image, offset, "LOGO.SYS"), "new");
}

// The emulator may have opened the image under another name: a hard link is the same file.
TEST_F(LockedImageTest, AnotherProcessWritingTheImageRefusesWrites) {
    const fs::path hardLink = sandbox.root() / "linked.img";
    fs::create_hard_link(image, hardLink);
    for (const fs::path& opened : {image, hardLink}) {
        SCOPED_TRACE(opened);
        int ready[2], done[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(done), 0);
        const pid_t emulator = ::fork();
        if (emulator == 0) {
            const int fd = ::open(opened.c_str(), O_RDWR);
            char signal = fd >= 0 ? 'y' : 'n';
            (void)!::write(ready[1], &signal, 1);
            (void)!::read(done[0], &signal, 1);
            ::_exit(0);
        }
        char answer = 0;
        ASSERT_EQ(::read(ready[0], &answer, 1), 1);
        ASSERT_EQ(answer, 'y');
        EXPECT_TRUE(disk::openForWritingElsewhere(image));
        expectRefusedButReadable();
        (void)!::write(done[1], &answer, 1);
        ::waitpid(emulator, nullptr, 0);
        for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
        EXPECT_FALSE(disk::openForWritingElsewhere(image));
    }
}

}  // namespace
