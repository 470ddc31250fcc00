// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskImages.h"
#include "DriveFailures.h"
#include "Sandbox.h"

#include "platform/files/DosPath.h"
#include "platform/base/Failure.h"
#include "platform/files/Files.h"

#include <fstream>
#include <functional>
#include <tuple>

namespace fs = std::filesystem;
namespace files = platform::files;
using platform::FailureCode;
using namespace test_images;

namespace {

// Drive C: is a FAT16 partition of a raw image, linked as a folder would be.
class ImageDriveTest : public SandboxTest {
protected:
    // Runs the file operations on a drive C: that is a FAT16 partition in a raw image. The fixture
    // builds the image, fills it with mtools and links it as c: in the sandbox's dosdevices
    // folder; the tests then go in through DOS paths and check the result by reading the image
    // directly, past the drive layer. Those direct reads need the image path and the partition
    // offset that the fixture keeps. Further tests cover what the drive says when the image has
    // another format, and when the link leads to nothing.
    void SetUp() override {
        image = sandbox.root() / "machines" / "win95.img";
        fs::create_directories(image.parent_path());
        offset = makePartitionedImage(image, 16, 40960);
        mtools(image, offset, {"mmd", "::WINDOWS", "::VANTREL"});
        putFile(image, offset, "LOGO.SYS", "old startup");
        putFile(image, offset, "WINDOWS/LOGOW.SYS", "old shutdown");
        putFile(image, offset, "VANTREL/logow.sys", "new shutdown");
        const fs::path devices = sandbox.data() / "vantrel" / "dosdevices";
        fs::create_directories(devices);
        fs::create_symlink(image, devices / "c:");
    }
    fs::path image;
    std::uint64_t offset = 0;
};

TEST_F(ImageDriveTest, EveryFileOperationWorksOnTheVolume) {
    EXPECT_TRUE(files::exists("C:\\windows\\logow.sys"));
    EXPECT_TRUE(files::exists("c:\\WINDOWS\\"));
    // The root folder has no entry of its own in any folder, so a lookup by entry would miss it.
    EXPECT_TRUE(files::exists("c:\\"));
    EXPECT_TRUE(files::exists("c:/vantrel/../Windows\\.\\logow.sys"));
    EXPECT_FALSE(files::exists("c:\\none.sys"));
    EXPECT_FALSE(files::exists("c:\\none\\logo.sys"));
    EXPECT_EQ(files::length("c:\\Windows\\LOGOW.SYS"), 12u);

    files::copy("c:\\vantrel\\logow.sys", "c:\\windows\\logow.sys");
    EXPECT_EQ(typeFile(image, offset, "WINDOWS/LOGOW.SYS"), "new shutdown");
    writeFile(sandbox.work() / "my picture.bmp", "picture");
    files::copy("my picture.bmp", "c:\\logo.sys");
    EXPECT_EQ(typeFile(image, offset, "LOGO.SYS"), "picture");
    files::copy("c:\\logo.sys", (sandbox.root() / "copy.bmp").string());
    EXPECT_EQ(readFile(sandbox.root() / "copy.bmp"), "picture");

    files::RawFile raw("C:\\LOGO.SYS", files::RawFile::Mode::Read);
    std::vector<std::uint8_t> part(3);
    raw.readAt(2, part);
    EXPECT_EQ(part, bytesOf("ctu"));
    EXPECT_EQ(raw.size(), 7u);

    files::makeDirectory("c:\\Program Files");
    // The existing folder is found in lower case; the new file keeps the spelling it is given,
    // long name and space included.
    files::copy("c:\\logo.sys", "c:\\program files\\Vantrel Picture.bmp");
    EXPECT_EQ(typeFile(image, offset, "Program Files/Vantrel Picture.bmp"), "picture");
    files::remove("c:\\Logo.Sys");
    EXPECT_FALSE(files::exists("c:\\logo.sys"));
}

TEST_F(ImageDriveTest, ANewContentReachesTheImageOnlyOnCommit) {
    {
        files::AtomicFile dropped("c:\\windows\\logow.sys");
        dropped.write(bytesOf("half"));
    }
    EXPECT_EQ(typeFile(image, offset, "WINDOWS/LOGOW.SYS"), "old shutdown");
    files::AtomicFile replacement("c:\\windows\\logow.sys");
    replacement.write(bytesOf("whole "));
    replacement.write(bytesOf("content"));
    replacement.commit();
    EXPECT_EQ(typeFile(image, offset, "WINDOWS/LOGOW.SYS"), "whole content");
}

// One entry is one file by its long or its 8.3 name, in either case.
TEST_F(ImageDriveTest, TwoPathsAreOneFileWhenTheyNameOneEntry) {
    mtools(image, offset, {"mmd", "::Program Files"});
    putFile(image, offset, "Program Files/Long Picture.bmp", "picture");
    // This host file has the name and content of LOGO.SYS in the image, so that neither can be
    // what makes two paths the same file.
    writeFile(sandbox.work() / "logo.sys", "old startup");
    const std::string onHost = (sandbox.work() / "logo.sys").string();
    // A path that names nothing is not the same file even as itself, as there is no entry to
    // compare.
    const std::tuple<const char*, std::string, bool> cases[] = {
        {"c:\\logo.sys", "C:/LOGO.SYS", true},
        {"c:\\program files\\long picture.bmp", "c:\\PROGRA~1\\LONGPI~1.BMP", true},
        {"c:\\windows\\..\\logo.sys", "c:\\logo.sys", true},
        {"c:\\logo.sys", "c:\\windows\\logow.sys", false},
        {"c:\\windows\\logow.sys", "c:\\vantrel\\logow.sys", false},
        {"c:\\none.sys", "c:\\none.sys", false},
        {"c:\\logo.sys", onHost, false},
    };
    for (const auto& [first, second, same] : cases)
        EXPECT_EQ(files::sameFile(first, second), same) << first << " " << second;
}

TEST_F(ImageDriveTest, FailuresAreTheFolderDrivesNumbers) {
    expectFailures(failuresOfEveryDrive());
    // Opening LOGO.SYS for ReadWrite is refused here, though a folder drive allows it: new content
    // reaches an image through copy or AtomicFile.
    const std::vector<FailureCase> cases = {
        {[] { files::copy("c:\\logo.sys", "c:\\none\\logo.sys"); }, FailureCode::PathNotFound,
         "c:\\none\\logo.sys"},
        {[] { files::RawFile("c:\\logo.sys", files::RawFile::Mode::ReadWrite); },
         FailureCode::PathFileAccess, "c:\\logo.sys"},
        // What needs a host path is told that the drive has none.
        {[] { platform::resolveDosPath("c:\\logo.sys"); }, FailureCode::PathFileAccess, "c:\\logo.sys"},
        {[] { platform::driveFolder('c'); }, FailureCode::PathFileAccess, "c:"},
    };
    expectFailures(cases);
    // The letter is given in upper case while the link is named c:, and the result is the image
    // itself with links resolved.
    EXPECT_EQ(platform::driveImage('C'), fs::canonical(image));
    EXPECT_FALSE(platform::driveImage('z'));
}

TEST_F(ImageDriveTest, AnImageInAnotherFormatIsReportedNotTakenForAnEmptyDrive) {
    fs::remove(image);
    makeBlank(image, 1 << 20);
    // QFI\xfb are the first four bytes of a qcow2 image. Opening for both in and out keeps the
    // file from being truncated, and the temporary stream is closed at the end of the statement,
    // before the drive is read.
    std::fstream(image, std::ios::in | std::ios::out | std::ios::binary) << "QFI\xfb";
    const platform::Failure failure = failureOf([] { files::exists("c:\\logo.sys"); });
    EXPECT_EQ(failure.code(), FailureCode::DeviceIo);
    EXPECT_NE(failure.description().find(image.string()), std::string::npos) << failure.description();
}

}  // namespace

namespace {

// A drive whose link leads nowhere holds no file that could be called missing, and is no
// folder either.
TEST_F(SandboxTest, ADriveLinkedToAnImageOrFolderThatIsGoneSaysSo) {
    fs::create_directories(sandbox.driveC());
    // A drive without a link has no target that could be missing.
    EXPECT_EQ(platform::missingDriveTarget('c'), std::nullopt);
    const fs::path devices = sandbox.data() / "vantrel" / "dosdevices";
    fs::create_directories(devices);
    // Both targets are missing, so the ending .img has to tell which of the two messages fits.
    const std::pair<fs::path, std::string> links[] = {
        {sandbox.root() / "gone.img",
         "the disk image " + (sandbox.root() / "gone.img").string() + " of drive C: is not there"},
        {sandbox.root() / "gone",
         "drive C: is linked to " + (sandbox.root() / "gone").string() + ", which is not there"},
    };
    for (const auto& [target, reason] : links) {
        SCOPED_TRACE(target);
        // On the first round there is nothing to remove, which fs::remove accepts; on the second
        // the old link has to go, or create_symlink would fail.
        fs::remove(devices / "c:");
        fs::create_symlink(target, devices / "c:");
        EXPECT_EQ(platform::missingDriveTarget('c'), reason);
        EXPECT_EQ(platform::missingDriveTarget('d'), std::nullopt);
        // The folder at driveC() still exists, yet the link decides: exists fails instead of
        // answering false, as it does for a drive that is not linked at all.
        for (const auto& operation : std::vector<std::function<void()>>{
                 [] { (void)files::exists("c:\\logo.sys"); }, [] { files::remove("C:\\logo.sys"); }}) {
            const platform::Failure failure = failureOf(operation);
            EXPECT_EQ(failure.code(), FailureCode::DeviceIo);
            EXPECT_NE(failure.description().find(reason), std::string::npos) << failure.description();
        }
    }
}

}  // namespace
