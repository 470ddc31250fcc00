// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"
#include "DiskImages.h"
#include "MklogoRun.h"
#include "platform/files/DosPath.h"

#include <QColorSpace>
#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>

#include <csignal>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

TEST_F(MklogoCommand, WritesALogoAndSaysNothing) {
    const CommandRun run =
        mklogo({"--fit", "cover", "--background", "#102030", "--animate", "236", "--band-colors",
                "#000000,#FFFFFF", "--no-dither", "photo.jpg", "logo.sys"});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
    EXPECT_TRUE(run.errorOutput.isEmpty());
    EXPECT_EQ(fs::file_size("logo.sys"), 129078u);
    EXPECT_EQ(QImage(QStringLiteral("logo.sys")).format(), QImage::Format_Indexed8);
    EXPECT_EQ(namesIn(sandbox.work()), (std::vector<std::string>{"logo.sys", "photo.jpg"}));
}

// The same default as --help, the man page and the window: #000C30 to #28AAFF and back.
TEST_F(MklogoCommand, TheBandsDefaultColoursAreTheOnesItsHelpNames) {
    ASSERT_EQ(mklogo({"--animate", "236", "photo.jpg", "logo.sys"}).exitCode, 0);
    const QImage logo(QStringLiteral("logo.sys"));
    EXPECT_EQ(logo.color(236), qRgb(0x00, 0x0c, 0x30));
    // The band from 236 to 255 has 20 entries, so its second colour is reached halfway, ten
    // entries in, before the band runs back to the first.
    EXPECT_EQ(logo.color(236 + 10), qRgb(0x28, 0xaa, 0xff));
    EXPECT_TRUE(mklogo({"--help"}).output.contains(QLatin1String("#000C30,#28AAFF")));
}

TEST_F(MklogoCommand, FailuresSayWhichFileInOneLineAndLeaveNothingBehind) {
    fs::create_directory("out");
    // The bytes begin with the PNG signature but no valid image follows, so the file looks like a
    // PNG and fails on its contents.
    writeFile(sandbox.work() / "broken.png", "\x89PNG\r\n\x1a\n garbage");
    struct Case {
        QStringList arguments;
        const char* named;
    };
    // The last two rows name the input as its own output, once plainly and once by a detour
    // through the folder out. Comparing the paths as text would miss the second.
    const Case cases[] = {
        {{"missing.png", "out/logo.sys"}, "missing.png"},   {{"broken.png", "out/logo.sys"}, "broken.png"},
        {{"photo.jpg", "nowhere/logo.sys"}, "nowhere"},     {{"photo.jpg", "photo.jpg"}, "photo.jpg"},
        {{"photo.jpg", "./out/../photo.jpg"}, "photo.jpg"},
    };
    // The photo is read before the runs so that the end of the test can prove that the refused
    // outputs did not touch it.
    const std::string photo = readFile("photo.jpg");
    for (const Case& c : cases) {
        const CommandRun run = mklogo(c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(run.errorOutput.count(u'\n'), 1) << run.errorOutput.toStdString();
        EXPECT_TRUE(run.errorOutput.contains(QLatin1String(c.named))) << run.errorOutput.toStdString();
    }
    EXPECT_TRUE(namesIn("out").empty());
    EXPECT_EQ(readFile("photo.jpg"), photo);
}

TEST_F(MklogoCommand, UsageErrorsExitWithTwo) {
    // Besides malformed values, the rows try numbers just outside the range, such as 0 and 256 for
    // --animate, and options that lack their partner, such as --band-colors without --animate or
    // --gravity without --fit cover.
    const QStringList cases[] = {
        {},
        {"photo.jpg"},
        {"photo.jpg", "a.sys", "b.sys"},
        {"--fit", "fill", "photo.jpg", "a.sys"},
        {"--background", "bluish", "photo.jpg", "a.sys"},
        {"--animate", "0", "photo.jpg", "a.sys"},
        {"--animate", "256", "photo.jpg", "a.sys"},
        {"--animate", "x", "photo.jpg", "a.sys"},
        {"--animate", "200", "--band-colors", "#000000", "photo.jpg", "a.sys"},
        {"--band-colors", "#000000,#FFFFFF", "photo.jpg", "a.sys"},
        {"--unknown", "photo.jpg", "a.sys"},
        {"--background", "#12345", "photo.jpg", "a.sys"},
        {"--band-colors", "navy,#1234", "--animate", "200", "photo.jpg", "a.sys"},
        {"--speed", "0", "photo.jpg", "a.sys"},
        {"--speed", "11", "photo.jpg", "a.sys"},
        {"--speed", "fast", "photo.jpg", "a.sys"},
        {"--fit", "cover", "--gravity", "middle", "photo.jpg", "a.sys"},
        {"--gravity", "top", "photo.jpg", "a.sys"},
        {"--output-dir", "."},
        {"--output-dir", ".", "-"},
        {"--output-dir", ".", "--preview", "p.png", "photo.jpg", "photo.jpg"},
    };
    for (const QStringList& arguments : cases) {
        const CommandRun run = mklogo(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.errorOutput.startsWith(QLatin1String("mklogo: ")))
            << run.errorOutput.toStdString();
    }
    // Most rows name a usable photo and this output, so its absence shows that arguments are
    // rejected before anything is written.
    EXPECT_FALSE(fs::exists("a.sys"));
}

TEST_F(MklogoCommand, HelpAndVersionGoToStandardOutput) {
    const CommandRun help = mklogo({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option :
         {"--fit", "--gravity", "--background", "--animate", "--band-colors", "--no-dither", "--speed",
          "--output-dir", "--preview", "--quiet", "INPUT", "OUTPUT"})
        EXPECT_TRUE(help.output.contains(QLatin1String(option))) << option;
    const CommandRun version = mklogo({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // Only the beginning is compared, so a longer version number or further text may follow.
    EXPECT_TRUE(version.output.startsWith(QLatin1String("mklogo 3.1"))) << version.output.toStdString();
}

TEST_F(MklogoCommand, MinusIsStandardInputOrOutput) {
    // The second argument of the helper names the file that is fed to standard input. The logo
    // written to standard output is read back from mklogo.out in the temporary folder, as raw
    // bytes.
    ASSERT_EQ(mklogo({"-", "-"}, "photo.jpg").exitCode, 0);
    EXPECT_EQ(
        QImage::fromData(QByteArray::fromStdString(readFile(fs::temp_directory_path() / "mklogo.out")))
            .size(),
        QSize(320, 400));
    ASSERT_EQ(mklogo({"-", "in.sys"}, "photo.jpg").exitCode, 0);
    EXPECT_EQ(fs::file_size("in.sys"), 129078u);
    writeFile(sandbox.work() / "text", "no picture");
    const CommandRun failed = mklogo({"-", "bad.sys"}, "text");
    EXPECT_EQ(failed.exitCode, 1);
    // There is no file name to report here, so the message has to name the stream instead of a
    // bare minus sign.
    EXPECT_TRUE(failed.errorOutput.contains(QLatin1String("standard input")))
        << failed.errorOutput.toStdString();
}

TEST_F(MklogoCommand, AnOutputFolderTakesEachInputAndEachFailureIsALineOfItsOwn) {
    fs::create_directory("logos");
    ASSERT_TRUE(QImage(QStringLiteral("photo.jpg")).save(QStringLiteral("second.png")));
    writeFile(sandbox.work() / "broken.png", "\x89PNG\r\n\x1a\n garbage");
    // The broken picture stands between two good ones, so second.sys can only appear if the
    // command goes on after a failure. The exit code is still 1 although two logos were written.
    const CommandRun run = mklogo({"--output-dir", "logos", "photo.jpg", "broken.png", "second.png"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errorOutput.count(u'\n'), 1) << run.errorOutput.toStdString();
    EXPECT_TRUE(run.errorOutput.contains(QLatin1String("broken.png"))) << run.errorOutput.toStdString();
    EXPECT_EQ(namesIn("logos"), (std::vector<std::string>{"photo.sys", "second.sys"}));
    // Both logos exist from the run before, so this also shows that existing outputs are
    // overwritten without complaint.
    EXPECT_EQ(mklogo({"--output-dir", "logos", "photo.jpg", "second.png"}).exitCode, 0);
}

// Each channel may differ by 2, because the colours have been through scaling and a 256-entry
// palette and need not come back exactly.
void expectNear(QRgb shown, QRgb expected, const char* what) {
    EXPECT_NEAR(qRed(shown), qRed(expected), 2) << what;
    EXPECT_NEAR(qGreen(shown), qGreen(expected), 2) << what;
    EXPECT_NEAR(qBlue(shown), qBlue(expected), 2) << what;
}

// A picture much wider than the screen: contained, the background shows above and below it.
TEST_F(MklogoCommand, ColoursAreCssNamesOrThreeOrSixHexDigits) {
    // The picture is eight times as wide as it is high. On a 640 by 480 screen it fills the width
    // with 80 rows, which leaves 200 rows above it, so row 5 of the logo is well inside the
    // background.
    QImage wide(800, 100, QImage::Format_RGB32);
    wide.fill(Qt::white);
    ASSERT_TRUE(wide.save(QStringLiteral("wide.png")));
    const std::pair<const char*, QRgb> cases[] = {{"navy", qRgb(0, 0, 128)},
                                                  {"Red", qRgb(255, 0, 0)},
                                                  {"rebeccapurple", qRgb(0x66, 0x33, 0x99)},
                                                  {"#0F0", qRgb(0, 255, 0)},
                                                  {"#123456", qRgb(0x12, 0x34, 0x56)}};
    for (const auto& [text, colour] : cases) {
        ASSERT_EQ(mklogo({"--background", text, "--no-dither", "wide.png", "logo.sys"}).exitCode, 0)
            << text;
        expectNear(QImage(QStringLiteral("logo.sys")).pixel(160, 5), colour, text);
    }
    // The loop left a logo behind; without this removal the final check could not tell whether the
    // refused run wrote one.
    fs::remove("logo.sys");
    const CommandRun transparent =
        mklogo({"--background", "transparent", "--no-dither", "wide.png", "logo.sys"});
    EXPECT_EQ(transparent.exitCode, 2);
    EXPECT_TRUE(transparent.errorOutput.startsWith(
        QLatin1String("mklogo: --background takes a colour name such as navy, #RGB or #RRGGBB, not "
                      "'transparent'\n")))
        << transparent.errorOutput.toStdString();
    EXPECT_FALSE(fs::exists("logo.sys"));
}

TEST_F(MklogoCommand, GravityKeepsThatSideOfACoveringPicture) {
    // Covering a 640 by 480 screen scales this picture to 1280 by 480, of which exactly half the
    // width is visible. Left must then show only the red half and right only the blue one.
    QImage halves(1600, 600, QImage::Format_RGB32);
    halves.fill(Qt::red);
    for (int y = 0; y < 600; ++y)
        for (int x = 800; x < 1600; ++x) halves.setPixel(x, y, qRgb(0, 0, 255));
    ASSERT_TRUE(halves.save(QStringLiteral("halves.png")));
    const std::pair<const char*, QRgb> cases[] = {{"left", qRgb(255, 0, 0)}, {"right", qRgb(0, 0, 255)}};
    for (const auto& [gravity, colour] : cases) {
        ASSERT_EQ(mklogo({"--fit", "cover", "--gravity", gravity, "halves.png", "logo.sys"}).exitCode, 0);
        const QImage logo(QStringLiteral("logo.sys"));
        // Two points near opposite sides are needed: a centred crop would show red at the left and
        // blue at the right, and so pass one check in each case.
        expectNear(logo.pixel(20, 200), colour, gravity);
        expectNear(logo.pixel(300, 200), colour, gravity);
    }
}

TEST_F(MklogoCommand, APreviewShowsTheScreenAsWindows95Does) {
    ASSERT_EQ(mklogo({"--preview", "shown.png", "photo.jpg", "logo.sys"}).exitCode, 0);
    const QImage shown(QStringLiteral("shown.png"));
    EXPECT_EQ(shown.size(), QSize(640, 480));
    // The screen doubles the logo's 320 columns and stretches its 400 rows by 1.2, so the screen's
    // centre (320, 240) comes from logo pixel (160, 200).
    EXPECT_EQ(shown.pixel(320, 240), QImage(QStringLiteral("logo.sys")).pixel(160, 200));
}

TEST_F(MklogoCommand, ABandTooShortToBeSeenMovingIsWarnedOfUnlessQuiet) {
    // A band runs from its starting entry to 255, so 250 gives 6 entries and a warning, while 248
    // gives 8 and none. The warning does not change the exit code.
    const CommandRun shortBand = mklogo({"--animate", "250", "photo.jpg", "logo.sys"});
    EXPECT_EQ(shortBand.exitCode, 0);
    EXPECT_TRUE(shortBand.errorOutput.startsWith(QLatin1String("mklogo: warning: a band of 6 entries")))
        << shortBand.errorOutput.toStdString();
    EXPECT_TRUE(mklogo({"--quiet", "--animate", "250", "photo.jpg", "logo.sys"}).errorOutput.isEmpty());
    EXPECT_TRUE(mklogo({"--animate", "248", "photo.jpg", "logo.sys"}).errorOutput.isEmpty());
}

// Out of memory (the address space limited to 100 MB) is a failure like any other, whether the
// decoder or the scaler runs out (a picture tagged with a 2.2 gamma is read by Qt).
TEST_F(MklogoCommand, RunningOutOfMemoryIsOneLineAndExitOne) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's runtime needs more address space than the limit leaves";
#endif
    for (const bool gamma : {false, true}) {
        // At four bytes a pixel this picture takes 96,000,000 bytes once decoded, which leaves
        // almost nothing of the 100,000,000 allowed. It is built in the test's own process, where
        // the limit does not apply.
        QImage large(6000, 4000, QImage::Format_RGB32);
        large.fill(QColor(30, 120, 200));
        if (gamma) large.setColorSpace(QColorSpace(QColorSpace::Primaries::SRgb, 2.2f));
        ASSERT_TRUE(large.save(QStringLiteral("large.png")));
        // The last argument replaces the program to run, so prlimit is started with the limit,
        // then the path of mklogo and its arguments. The empty middle argument gives no input
        // file.
        const CommandRun run =
            mklogo({"--as=100000000", VANTREL_BIN_DIR "/mklogo", "large.png", "logo.sys"}, {}, "prlimit");
        EXPECT_EQ(run.exitCode, 1) << gamma;
        EXPECT_EQ(run.errorOutput.count(u'\n'), 1) << run.errorOutput.toStdString();
        EXPECT_TRUE(run.errorOutput.startsWith(QLatin1String("mklogo: ")))
            << run.errorOutput.toStdString();
        EXPECT_TRUE(run.errorOutput.contains(QLatin1String("large.png"))) << run.errorOutput.toStdString();
    }
}

// One step from a photo to the emulator's boot screen.
TEST_F(MklogoCommand, ADosPathWritesIntoDriveCAsAFolderOrADiskImage) {
    fs::create_directories(sandbox.driveC());
    // The folder run has to come first, while drive C is still a plain folder; its logo later
    // serves as the reference for the image run.
    const CommandRun toFolder = mklogo({"photo.jpg", "c:\\logo.sys"});
    ASSERT_EQ(toFolder.exitCode, 0) << toFolder.errorOutput.toStdString();
    EXPECT_EQ(fs::file_size(sandbox.driveC() / "logo.sys"), 129078u);
    const fs::path image = sandbox.root() / "win95.img";
    // A bare volume has no partition table, so the file is read back at offset 0 instead of at a
    // partition's start.
    test_images::makeBareVolume(image, 16, 40960);
    fs::create_directories(platform::driveMapping('c').parent_path());
    fs::create_symlink(image, platform::driveMapping('c'));
    const CommandRun toImage = mklogo({"photo.jpg", "c:\\logo.sys"});
    ASSERT_EQ(toImage.exitCode, 0) << toImage.errorOutput.toStdString();
    // The same photo and options must give the same bytes whether the drive is a folder or an
    // image.
    EXPECT_EQ(test_images::typeFile(image, 0, "LOGO.SYS"), readFile(sandbox.driveC() / "logo.sys"));
}

// The writer writes into a FIFO instead of replacing it.
TEST_F(MklogoCommand, AFifoAsOutputIsWrittenIntoAndStaysAFifo) {
    ASSERT_EQ(::mkfifo("logo.fifo", 0600), 0);
    ChildRun reading("cat", {"logo.fifo"});
    reading.standardOutput = sandbox.work() / "read.sys";
    // Opening a FIFO for writing normally blocks until someone reads from it, so the reader has to
    // be started before mklogo.
    ChildProcess reader(reading);
    const CommandRun run = mklogo({"photo.jpg", "logo.fifo"});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
    const bool stillAFifo = fs::is_fifo("logo.fifo");
    if (!stillAFifo) reader.signal(SIGTERM);  // a replaced FIFO leaves its reader waiting
    // This is an expectation and not an assertion, so the test goes on to wait for the reader even
    // when it fails.
    EXPECT_TRUE(stillAFifo);
    // The reader ends once the writer has closed the FIFO. Only then is read.sys complete, so its
    // size must not be checked earlier.
    reader.wait();
    EXPECT_EQ(fs::file_size("read.sys"), 129078u);
}

}  // namespace
