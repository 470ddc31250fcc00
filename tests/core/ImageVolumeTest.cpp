// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskImages.h"
#include "DriveFailures.h"
#include "FolderEntries.h"
#include "ImageVolumes.h"
#include "Sandbox.h"

#include "platform/base/Failure.h"
#include "platform/image/ImageVolume.h"
#include "platform/image/VolumeLocator.h"

#include <functional>

namespace fs = std::filesystem;
namespace disk = platform::disk;
using platform::Failure;
using platform::FailureCode;
using namespace test_images;

namespace {

// Runs each test on a partitioned disk of every FAT type given at the suite's instantiation. The
// helpers that take `image` and `offset` prepare and check the disk from outside, so what
// ImageVolume writes is not judged by ImageVolume alone.
class ImageVolumeTest : public SandboxTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        image = sandbox.root() / "win95.img";
        const int bits = GetParam();
        // A FAT's type follows from its number of clusters, and FAT32 needs at least 65525 of
        // them. 80000 sectors leave room for that many at one sector per cluster.
        offset = makePartitionedImage(image, bits,
                                      bits == 12   ? kFloppy
                                      : bits == 16 ? kSmallDisk
                                                   : 80000,
                                      "WIN95");
        mtools(image, offset, {"mmd", "::WINDOWS"});
        putFile(image, offset, "WINDOWS/logow.sys", "old shutdown");
        putFile(image, offset, "LOGO.SYS", "old startup");
    }
    // Opens the volume afresh on each call, so an operation sees what the one before it stored in
    // the image and not something kept in memory. `userPath` is the path that a Failure reports.
    disk::ImageVolume volume(const std::string& userPath = "c:\\x") {
        return disk::ImageVolume(disk::locateVolume(image, userPath), userPath);
    }
    fs::path image;
    // The partition's start in bytes, for the helpers. volume() does not use it: locateVolume
    // finds the partition on its own.
    std::uint64_t offset = 0;
};

TEST_P(ImageVolumeTest, EveryFileOperationWorksWithNamesInEitherCase) {
    // "old startup" is 11 bytes long.
    EXPECT_EQ(volume().find({"logo.sys"})->size, 11u);
    EXPECT_TRUE(volume().find({"Windows"})->folder);
    EXPECT_FALSE(volume().find({"none.sys"}));
    EXPECT_EQ(textOf(volume().read({"windows", "LOGOW.SYS"})), "old shutdown");

    volume().replace({"WINDOWS", "LOGOW.SYS"}, bytesOf("new shutdown"));
    volume().replace({"windows", "Long Name Picture.bmp"}, bytesOf("picture"));
    // Read as a wildcard pattern, [old].bmp would stand for o.bmp, l.bmp or d.bmp. The brackets
    // must be taken as plain characters here and in the read below.
    volume().replace({"windows", "[old].bmp"}, bytesOf("brackets"));
    EXPECT_EQ(typeFile(image, offset, "WINDOWS/logow.sys"), "new shutdown");
    EXPECT_EQ(typeFile(image, offset, "windows/long name picture.bmp"), "picture");
    EXPECT_EQ(textOf(volume().read({"WINDOWS", "LONG NAME PICTURE.BMP"})), "picture");
    EXPECT_EQ(textOf(volume().read({"windows", "[OLD].BMP"})), "brackets");
    // LONGNA~1.BMP is the short alias that FAT keeps for the long name: six letters without the
    // space, then ~1. A lookup by the alias must return the entry under its long name.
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
    // With the old file removed, replace() has to create the name again, here with no content at
    // all. An empty file is still an entry that find() returns, with size 0.
    volume().replace({"logo.sys"}, {});
    EXPECT_EQ(volume().find({"LOGO.SYS"})->size, 0u);

    const disk::VolumeDetails details = volume().details();
    EXPECT_EQ(details.label, "WIN95");
    EXPECT_GT(details.freeBytes, 0u);
}

TEST_P(ImageVolumeTest, FailuresCarryTheFolderDrivesNumbers) {
    // Runs one operation on a fresh volume and returns the code of its failure. The typed path
    // differs from the names inside the image, so the check shows that a Failure carries what the
    // user typed.
    const auto code = [this](const std::function<void(disk::ImageVolume&)>& operation) {
        disk::ImageVolume on = volume("c:\\typed");
        const Failure failure = failureOf([&] { operation(on); });
        EXPECT_EQ(failure.path(), "c:\\typed");
        return failure.code();
    };
    // The first three reads set the rule: a missing last name is FileNotFound, while a folder on
    // the way that is missing, or is a file like logo.sys, is PathNotFound. A name that exists but
    // is of the wrong kind gives PathFileAccess.
    EXPECT_EQ(code([](auto& v) { v.read({"none.sys"}); }), FailureCode::FileNotFound);
    EXPECT_EQ(code([](auto& v) { v.read({"none", "logo.sys"}); }), FailureCode::PathNotFound);
    EXPECT_EQ(code([](auto& v) { v.read({"logo.sys", "x"}); }), FailureCode::PathNotFound);
    EXPECT_EQ(code([](auto& v) { v.read({"windows"}); }), FailureCode::PathFileAccess);
    EXPECT_EQ(code([](auto& v) { v.remove({"none.sys"}); }), FailureCode::FileNotFound);
    EXPECT_EQ(code([](auto& v) { v.remove({"windows"}); }), FailureCode::PathFileAccess);
    EXPECT_EQ(code([](auto& v) { v.replace({"none", "logo.sys"}, {}); }), FailureCode::PathNotFound);
    EXPECT_EQ(code([](auto& v) { v.replace({"windows"}, {}); }), FailureCode::PathFileAccess);
    // The asterisk is a wildcard and cannot be part of a FAT name, so this fails by the name
    // itself and not by what the folder holds.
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
    // LOGO.SYS has no H in its name, so the letter found is the hidden attribute in mattrib's
    // output.
    EXPECT_NE(mtools(image, offset, {"mattrib", "::LOGO.SYS"}).find('H'), std::string::npos);
}

TEST_P(ImageVolumeTest, AKilledWritesTemporaryFileGoesWithTheNextWrite) {
    // The two names share the ~VT start and the .TMP ending, but only this one goes on with a
    // short hexadecimal number, as the other staging names in these tests do. The second must
    // survive the clearing, being the user's own.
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
    // The second case gives its staging entry this same first cluster, so that two entries share
    // one chain, as in the middle of a rename.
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
             // The file is stored in full and then only its folder entry is deleted, which leaves
             // clusters marked as used that no file owns.
             putFile(image, offset, "~VT0A1B4.TMP", std::string(3000, 'h'));
             deleteRootEntry(image, offset, "~VT0A1B4TMP");
         }},
    };
    // The whole image is kept so that each case starts from the same sound disk. Otherwise one
    // case's damage, or the write that clears it, would carry over into the next.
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
    // The staging entry shares LOGO.SYS's cluster, so removing the file must also take away the
    // second entry, or it would be left pointing at freed space.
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
    // Entry 0 means a free cluster. The first cluster still links to the second, which now leads
    // nowhere, while the later ones stay marked as used but can no longer be reached from the
    // file.
    setFatEntry(image, offset, staged[1], 0);
    const std::string killed = readAt(image, 0, fs::file_size(image));
    const Failure failure = failureOf([&] { volume().replace({"LOGO.SYS"}, bytesOf("new startup")); });
    EXPECT_EQ(failure.code(), FailureCode::DeviceIo);
    EXPECT_NE(failure.description().find("the clusters of the file ~VT0A1B5.TMP break off after cluster " +
                                         std::to_string(staged[1]) + ", whose entry in the FAT is free"),
              std::string::npos)
        << failure.description();
    EXPECT_NE(failure.description().find("repair the volume with fsck.fat"), std::string::npos);
    // The image must be the same byte for byte, so the broken chain has to be found before the
    // write changes anything, including the staging file itself.
    EXPECT_TRUE(readAt(image, 0, fs::file_size(image)) == killed);
}

// The second argument turns each parameter into a readable suffix, such as Fat12, in the test's
// name.
INSTANTIATE_TEST_SUITE_P(FatTypes, ImageVolumeTest, testing::Values(12, 16, 32),
                         [](const auto& fatType) { return "Fat" + std::to_string(fatType.param); });

TEST_F(SandboxTest, AFullVolumeFailsAndKeepsTheOldFileWhole) {
    const fs::path image = sandbox.root() / "full.img";
    makeBareVolume(image, 12, 720);
    putFile(image, 0, "LOGO.SYS", "old startup");
    // The volume has no partition table and starts at byte 0. One object serves the whole test, so
    // it must still work after the failed write.
    disk::ImageVolume volume(disk::locateVolume(image, "c:\\logo.sys"), "c:\\logo.sys");
    const Failure failure =
        failureOf([&] { volume.replace({"LOGO.SYS"}, std::vector<std::uint8_t>(400 * 1024, 7)); });
    EXPECT_EQ(failure.code(), FailureCode::DiskFull) << failure.what();
    // Says why a file smaller than the volume does not fit, and by how much.
    const std::string free = std::to_string(volume.details().freeBytes);
    // 409600 is the 400 * 1024 bytes of the new file. The free space is read after the failure, so
    // the two numbers agree only if the failed write used up no space.
    EXPECT_NE(
        failure.description().find("the new file goes in beside the old one before it replaces it, so the "
                                   "volume needs 409600 bytes free, and it has " +
                                   free + ")"),
        std::string::npos)
        << failure.description();
    EXPECT_TRUE(typeFile(image, 0, "LOGO.SYS") == "old startup");
    // No staging file may stay behind beside the old one.
    EXPECT_EQ(namesOf(volume.list({})), std::vector<std::string>{"LOGO.SYS"});
}
}  // namespace
