#include "ChildProcess.h"
#include "Sandbox.h"

#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

struct CommandRun {
    int exitCode;
    QString errorOutput;
    QString output;
};

// Standard output goes to the temporary folder, so that the working folder shows only what
// mklogo made.
CommandRun mklogo(const QStringList& arguments) {
    ChildRun run(VANTREL_BIN_DIR "/mklogo");
    for (const QString& argument : arguments) run.arguments.push_back(argument.toStdString());
    run.standardOutput = fs::temp_directory_path() / "mklogo.out";
    const ChildResult result = runChild(run);
    return {result.exitCode, QString::fromStdString(result.errorOutput),
            QString::fromStdString(readFile(run.standardOutput))};
}

class MklogoCommand : public SandboxTest {
protected:
    void SetUp() override {
        QImage photo(400, 300, QImage::Format_RGB32);
        photo.fill(QColor(30, 120, 200));
        ASSERT_TRUE(photo.save(QStringLiteral("photo.jpg")));
    }
};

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
    EXPECT_EQ(logo.color(236 + 10), qRgb(0x28, 0xaa, 0xff));
    EXPECT_TRUE(mklogo({"--help"}).output.contains(QLatin1String("#000C30,#28AAFF")));
}

TEST_F(MklogoCommand, FailuresSayWhichFileInOneLineAndLeaveNothingBehind) {
    fs::create_directory("out");
    writeFile(sandbox.work() / "broken.png", "\x89PNG\r\n\x1a\n garbage");
    struct Case {
        QStringList arguments;
        const char* named;
    };
    const Case cases[] = {
        {{"missing.png", "out/logo.sys"}, "missing.png"},   {{"broken.png", "out/logo.sys"}, "broken.png"},
        {{"photo.jpg", "nowhere/logo.sys"}, "nowhere"},     {{"photo.jpg", "photo.jpg"}, "photo.jpg"},
        {{"photo.jpg", "./out/../photo.jpg"}, "photo.jpg"},
    };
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
    const QStringList cases[] = {
        {},
        {"photo.jpg"},
        {"photo.jpg", "a.sys", "b.sys"},
        {"--fit", "fill", "photo.jpg", "a.sys"},
        {"--background", "blue", "photo.jpg", "a.sys"},
        {"--animate", "0", "photo.jpg", "a.sys"},
        {"--animate", "256", "photo.jpg", "a.sys"},
        {"--animate", "x", "photo.jpg", "a.sys"},
        {"--animate", "200", "--band-colors", "#000000", "photo.jpg", "a.sys"},
        {"--band-colors", "#000000,#FFFFFF", "photo.jpg", "a.sys"},
        {"--unknown", "photo.jpg", "a.sys"},
    };
    for (const QStringList& arguments : cases) {
        const CommandRun run = mklogo(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.errorOutput.startsWith(QLatin1String("mklogo: ")))
            << run.errorOutput.toStdString();
    }
    EXPECT_FALSE(fs::exists("a.sys"));
}

TEST_F(MklogoCommand, HelpAndVersionGoToStandardOutput) {
    const CommandRun help = mklogo({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option :
         {"--fit", "--background", "--animate", "--band-colors", "--no-dither", "INPUT", "OUTPUT"})
        EXPECT_TRUE(help.output.contains(QLatin1String(option))) << option;
    const CommandRun version = mklogo({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.output.startsWith(QLatin1String("mklogo 3.1"))) << version.output.toStdString();
}

}  // namespace
