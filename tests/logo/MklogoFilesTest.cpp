// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"
#include "DiskImages.h"
#include "MklogoRun.h"
#include "ToolCalls.h"
#include "platform/files/DosPath.h"
#include "platform/image/ImageExport.h"

#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A name without a drive letter is the host's, case and backslashes included; a DOS path is
// matched without regard to case on its drive.
TEST_F(MklogoCommand, ANameWithoutADriveIsTheHostsPathExactly) {
    writeFile(sandbox.work() / "Logo.sys", "old startup");
    fs::copy_file("photo.jpg", "Pic.JPG");
    fs::create_directory("sub");
    fs::copy_file("photo.jpg", "sub/in.jpg");
    fs::copy_file("photo.jpg", "back\\slash.jpg");
    struct Case {
        QStringList arguments;
        int exitCode;
    };
    const Case cases[] = {{{"photo.jpg", "logo.sys"}, 0},
                          {{"pic.jpg", "pic.sys"}, 1},
                          {{"sub\\in.jpg", "in.sys"}, 1},
                          {{"back\\slash.jpg", "sub\\out.sys"}, 0}};
    for (const Case& c : cases) {
        const CommandRun run = mklogo(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode)
            << c.arguments.join(' ').toStdString() << ": " << run.errorOutput.toStdString();
    }
    EXPECT_EQ(readFile("Logo.sys"), "old startup");
    EXPECT_EQ(fs::file_size("logo.sys"), 129078u);
    EXPECT_EQ(fs::file_size("sub\\out.sys"), 129078u);
    EXPECT_EQ(namesIn("sub"), std::vector<std::string>{"in.jpg"});
    EXPECT_FALSE(fs::exists("pic.sys") || fs::exists("in.sys"));

    fs::create_directories(sandbox.driveC() / "Pics");
    fs::copy_file("photo.jpg", sandbox.driveC() / "Pics" / "Photo.JPG");
    writeFile(sandbox.driveC() / "Pics" / "Logo.sys", "old startup");
    const CommandRun onDrive = mklogo({"c:\\pics\\photo.jpg", "C:/PICS/LOGO.SYS"});
    EXPECT_EQ(onDrive.exitCode, 0) << onDrive.errorOutput.toStdString();
    EXPECT_EQ(namesIn(sandbox.driveC() / "Pics"), (std::vector<std::string>{"Logo.sys", "Photo.JPG"}));
    EXPECT_EQ(fs::file_size(sandbox.driveC() / "Pics" / "Logo.sys"), 129078u);
}

// A drive that is a disk image gives its pictures as a folder does, and keeps them as they are.
TEST_F(MklogoCommand, APictureOnADriveThatIsADiskImageIsReadAndNeverWrittenOver) {
    const fs::path image = sandbox.root() / "win95.img";
    test_images::makeBareVolume(image, 16, 40960);
    const std::string photo = readFile("photo.jpg");
    test_images::putFile(image, 0, "TEAL.JPG", photo);
    fs::create_directories(platform::driveMapping('c').parent_path());
    fs::create_symlink(image, platform::driveMapping('c'));
    const CommandRun read = mklogo({"c:\\teal.jpg", "teal.sys"});
    EXPECT_EQ(read.exitCode, 0) << read.errorOutput.toStdString();
    EXPECT_EQ(fs::file_size("teal.sys"), 129078u);
    const CommandRun onto = mklogo({"c:\\teal.jpg", "C:/TEAL.JPG"});
    EXPECT_EQ(onto.exitCode, 1);
    EXPECT_TRUE(onto.errorOutput.contains(QLatin1String("is the input file")))
        << onto.errorOutput.toStdString();
    EXPECT_EQ(test_images::typeFile(image, 0, "TEAL.JPG"), photo);
}

// A host picture is converted while the drive is made ready; when the output is that very picture
// on the drive, it is refused in a line of its own, and the picture stays. Large, so that its
// conversion is still under way when the refusal is said.
TEST_F(MklogoCommand, AHostPictureThatIsTheOutputOnTheDriveIsRefusedAndSaidSo) {
    fs::create_directories(sandbox.driveC() / "Pics");
    const fs::path picture = sandbox.driveC() / "Pics" / "Photo.JPG";
    QImage large(4000, 3000, QImage::Format_RGB32);
    large.fill(QColor(30, 120, 200));
    ASSERT_TRUE(large.save(QString::fromStdString(picture.string()), "JPG"));
    const std::string before = readFile(picture);
    const CommandRun run = mklogo({QString::fromStdString(picture.string()), "c:\\pics\\photo.jpg"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errorOutput.contains(QLatin1String("is the input file")))
        << run.errorOutput.toStdString();
    EXPECT_EQ(readFile(picture), before);
}

// A logo written into an overlay is one export of it, writable from the start, and one check of
// its backing chain: one qemu-img info for the whole chain.
TEST_F(MklogoCommand, AWriteIntoAnOverlayExportsItOnceAndChecksItsChainOnce) {
    if (const std::optional<std::string> missing = platform::disk::missingExportHelper())
        GTEST_SKIP() << "exports need " << *missing;
    const fs::path raw = sandbox.root() / "win95.img";
    test_images::makeBareVolume(raw, 16, 40960);
    const fs::path base = sandbox.root() / "base.qcow2", overlay = sandbox.root() / "win95.qcow2";
    test_images::qemuImg({"convert", "-O", "qcow2", raw.string(), base.string()});
    test_images::qemuImg(
        {"create", "-q", "-f", "qcow2", "-F", "qcow2", "-b", base.string(), overlay.string()});
    fs::create_directories(platform::driveMapping('c').parent_path());
    fs::create_symlink(overlay, platform::driveMapping('c'));
    const ToolCalls calls(sandbox.root() / "tools", {"qemu-img", "qemu-storage-daemon"});

    const CommandRun run = mklogo({"photo.jpg", "c:\\logo.sys"});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
    EXPECT_EQ(calls.count({"qemu-storage-daemon"}), 1);
    EXPECT_EQ(calls.count({"qemu-img", "info"}), 1);
    fs::path back = sandbox.root() / "back.img";
    test_images::convertToRaw(overlay, back);
    EXPECT_EQ(test_images::typeFile(back, 0, "LOGO.SYS").size(), 129078u);
}

// Two inputs that would become one logo are refused before any logo is written.
TEST_F(MklogoCommand, AnOutputFolderRefusesTwoInputsOfOneNameBeforeWritingAny) {
    fs::create_directories("a");
    fs::create_directories("b");
    fs::create_directories("logos");
    for (const char* name : {"a/pic.png", "b/pic.png", "b/PIC.jpg"}) fs::copy_file("photo.jpg", name);
    const QStringList cases[] = {
        {"photo.jpg", "a/pic.png", "b/pic.png"}, {"a/pic.png", "b/PIC.jpg"}, {"photo.jpg", "photo.jpg"}};
    for (const QStringList& inputs : cases) {
        const CommandRun run = mklogo(QStringList{"--output-dir", "logos"} + inputs);
        EXPECT_EQ(run.exitCode, 2) << inputs.join(' ').toStdString();
        EXPECT_TRUE(run.errorOutput.contains(inputs[inputs.size() - 2]) &&
                    run.errorOutput.contains(inputs.back()))
            << run.errorOutput.toStdString();
        EXPECT_TRUE(namesIn("logos").empty()) << inputs.join(' ').toStdString();
    }
    // A picture on a drive is named by its file's name alone.
    fs::create_directories(sandbox.driveC());
    fs::copy_file("photo.jpg", sandbox.driveC() / "photo.png");
    EXPECT_EQ(mklogo({"--output-dir", "logos", "c:\\photo.png", "a/pic.png"}).exitCode, 0);
    EXPECT_EQ(namesIn("logos"), (std::vector<std::string>{"photo.sys", "pic.sys"}));
}

// A pipe gives its bytes a piece at a time, as its writer sends them.
TEST_F(MklogoCommand, StandardInputIsReadToItsEndThroughAPipe) {
    QImage noise(300, 300, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, QRandomGenerator::global()->generate() | 0xFF000000u);
    ASSERT_TRUE(noise.save(QStringLiteral("noise.png")));
    const std::string png = readFile("noise.png");
    ASSERT_GT(png.size(), std::size_t{4} << 16);
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    ChildRun run(VANTREL_BIN_DIR "/mklogo", {"-", "logo.sys"});
    run.standardInput = "pipe";
    ChildProcess child(run);
    const auto previous = std::signal(SIGPIPE, SIG_IGN);  // a reader that gave up is a failed test
    const int writer = ::open("pipe", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    constexpr std::size_t piece = 10000;
    for (std::size_t at = 0; at < png.size(); at += piece) {
        const std::size_t length = std::min(piece, png.size() - at);
        if (::write(writer, png.data() + at, length) != ssize_t(length)) break;
        ::usleep(1000);
    }
    ::close(writer);
    std::signal(SIGPIPE, previous);
    const ChildResult result = child.wait();
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    EXPECT_EQ(fs::file_size("logo.sys"), 129078u);
}

// Whatever comes from outside (here names that the command line gives) is shown, never obeyed.
TEST_F(MklogoCommand, OutsideTextReachesTheTerminalWithItsControlCharactersWrittenOut) {
    const CommandRun missing = mklogo({"red\x1b[31m\nmklogo: forged.png", "logo.sys"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.errorOutput.toStdString(),
              "mklogo: File not found: red\\x1B[31m\\nmklogo: forged.png\n");
    const CommandRun usage = mklogo({"--fit", "\x1b]0;title\x07", "photo.jpg", "logo.sys"});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_TRUE(usage.errorOutput.contains(QLatin1String("\\x1B]0;title\\x07")))
        << usage.errorOutput.toStdString();
    EXPECT_EQ(usage.errorOutput.count(u'\x1b') + usage.errorOutput.count(u'\x07'), 0);
}

}  // namespace
