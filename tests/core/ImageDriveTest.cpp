#include "DiskImages.h"
#include "Sandbox.h"

#include "platform/core/DosPath.h"
#include "platform/core/Failure.h"
#include "platform/core/Files.h"

#include <fstream>
#include <functional>

namespace fs = std::filesystem;
namespace files = platform::files;
using platform::Failure;
using platform::FailureCode;
using namespace test_images;

namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// Drive C: is a FAT16 partition of a raw image, linked as a folder would be.
class ImageDriveTest : public SandboxTest {
protected:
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

TEST_F(ImageDriveTest, FailuresAreTheFolderDrivesNumbers) {
    struct Case {
        std::function<void()> operation;
        FailureCode code;
        std::string path;
    };
    const auto length = [](const char* path) { return [=] { files::length(path); }; };
    const auto remove = [](const char* path) { return [=] { files::remove(path); }; };
    const Case cases[] = {
        {length("c:\\none.sys"), FailureCode::FileNotFound, "c:\\none.sys"},
        {length("c:\\none\\logo.sys"), FailureCode::PathNotFound, "c:\\none\\logo.sys"},
        {length("c:\\windows"), FailureCode::PathFileAccess, "c:\\windows"},
        {remove("c:\\none.sys"), FailureCode::FileNotFound, "c:\\none.sys"},
        {remove("c:\\none\\logo.sys"), FailureCode::PathNotFound, "c:\\none\\logo.sys"},
        {remove("c:\\windows"), FailureCode::PathFileAccess, "c:\\windows"},
        {[] { files::makeDirectory("c:\\WINDOWS"); }, FailureCode::PathFileAccess, "c:\\WINDOWS"},
        {[] { files::copy("c:\\none.sys", "c:\\logo.sys"); }, FailureCode::FileNotFound, "c:\\none.sys"},
        {[] { files::copy("c:\\logo.sys", "c:\\none\\logo.sys"); }, FailureCode::PathNotFound,
         "c:\\none\\logo.sys"},
        {[] { files::RawFile("c:\\logo.sys", files::RawFile::Mode::ReadWrite); },
         FailureCode::PathFileAccess, "c:\\logo.sys"},
        // What needs a host path is told that the drive has none.
        {[] { platform::resolveDosPath("c:\\logo.sys"); }, FailureCode::PathFileAccess, "c:\\logo.sys"},
        {[] { platform::driveFolder('c'); }, FailureCode::PathFileAccess, "c:"},
    };
    for (const Case& c : cases) {
        try {
            c.operation();
            ADD_FAILURE() << "no failure for " << c.path;
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.code(), c.code) << failure.what();
            EXPECT_EQ(failure.path(), c.path);
        }
    }
    EXPECT_EQ(platform::driveImage('C'), fs::canonical(image));
    EXPECT_FALSE(platform::driveImage('z'));
}

TEST_F(ImageDriveTest, AnImageInAnotherFormatIsReportedNotTakenForAnEmptyDrive) {
    fs::remove(image);
    makeBlank(image, 1 << 20);
    std::fstream(image, std::ios::in | std::ios::out | std::ios::binary) << "QFI\xfb";
    try {
        files::exists("c:\\logo.sys");
        ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.code(), FailureCode::DeviceIo);
        EXPECT_NE(failure.description().find("qemu-img convert -O raw"), std::string::npos);
    }
}

}  // namespace
