// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramFixture.h"
#include "SamplePictures.h"

#include "platform/files/DosPath.h"
#include "vantrel/CommandLine.h"
#include "vantrel/Windows.h"
#include "vantrel/convert/LogoForm.h"
#include "vantrel/resources/Identity.h"
#include "vantrel/shell/Form1.h"
#include "vantrel/shell/Form3.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <fstream>

using vantrel::convert::LogoForm;
using vantrel::shell::Form1;
using vantrel::shell::Form3;

namespace {

// As the main window shows a host path: on the drive that holds it.
QString shownPath(const QString& hostPath) {
    return QString::fromStdString(platform::dosPathOf(hostPath.toStdString()));
}

// Runs the program's start with a file argument against a fake clock. The files are real ones
// under home(), written as host paths, while the main window shows them as DOS paths; shownPath()
// converts between the two for comparison.
class CommandLineTest : public ProgramFixture {
protected:
    CommandLineTest() { vantrel::registerWindows(platform::forms()); }

    QString write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path path = home() / name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return QString::fromStdString(path.string());
    }

    // As main() starts the program with FILE: the splash, then the file once it has gone.
    void startWith(const QString& file) {
        // Set before the splash is shown, since the step runs when the splash goes. The lambda
        // holds its own copy of the path.
        Form3::afterSplash([file] { vantrel::openFromCommandLine(file); });
        platform::forms().show<Form3>();
        // The splash lasts 4000 ms: at 3999 nothing may be open yet, and the last millisecond
        // closes it and runs the step.
        advance(3999);
        // A failed ASSERT leaves startWith() but not the test that called it, so the tests check
        // their window pointer again.
        ASSERT_FALSE(platform::forms().isOpen<Form1>()) << "nothing is opened before the splash goes";
        advance(1);
    }
};

TEST_F(CommandLineTest, ALogoBitmapBecomesTheMainWindowsSelectionAfterTheSplash) {
    const QString logo = write("logo.sys", logoBitmap(0xFF2050A0));
    startWith(logo);
    Form1* main = platform::forms().find<Form1>();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->selectedPath(), shownPath(logo));
    EXPECT_TRUE(main->chstart->isEnabled());
    EXPECT_FALSE(platform::forms().isOpen<LogoForm>());
    EXPECT_TRUE(fakes.messageBoxes.texts.empty());
}

// A logo's length makes a file no picture: one that cannot be read is never the selection.
TEST_F(CommandLineTest, AFileOfALogosLengthThatIsNoPictureIsRefused) {
    // The length fits a logo but the content is the letter w throughout, so just an attempt to
    // read the file can tell that it is no picture.
    const QString words = write("words.sys", std::string(129078, 'w'));
    startWith(words);
    Form1* main = platform::forms().find<Form1>();
    ASSERT_NE(main, nullptr);
    // The main window still opens after the refusal, with its prompt in place of a path, an empty
    // preview and nothing to install.
    EXPECT_EQ(main->selectedPath(), vantrel::state::selectionPrompt());
    EXPECT_TRUE(main->open->picture().isNull());
    EXPECT_FALSE(main->chstart->isEnabled());
    EXPECT_FALSE(platform::forms().isOpen<LogoForm>());
    ASSERT_EQ(fakes.messageBoxes.texts.size(), 1u);
    // Comparing the start alone leaves the wording after "format" free to change.
    EXPECT_TRUE(fakes.messageBoxes.texts[0].startsWith(
        QStringLiteral("The file %1 cannot be read as a picture.\n\nIt is not in a format")
            .arg(shownPath(words))))
        << fakes.messageBoxes.texts[0].toStdString();
}

TEST_F(CommandLineTest, AnyOtherPictureOpensTheLogoMakerWithItAsTheSource) {
    // A small 32-bit PNG is a readable picture but no logo bitmap, so it has to go to the logo
    // maker.
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    const QString path = QString::fromStdString((home() / "holiday photo.png").string());
    ASSERT_TRUE(photo.save(path));
    startWith(path);
    ASSERT_TRUE(platform::forms().isOpen<Form1>());
    EXPECT_NE(platform::forms().find<Form1>()->selectedPath(), path);
    LogoForm* maker = platform::forms().find<LogoForm>();
    ASSERT_NE(maker, nullptr);
    EXPECT_TRUE(platform::forms().isOpen<LogoForm>());
    EXPECT_EQ(maker->Src->text(), shownPath(path));
    while (maker->isConverting()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Checked after the loop has handled events until the conversion ended, because Save depends
    // on its result.
    EXPECT_TRUE(maker->Save->isEnabled()) << "the picture was converted";
}

TEST_F(CommandLineTest, TheStepAfterTheSplashRunsOnce) {
    int runs = 0;
    Form3::afterSplash([&] { ++runs; });
    platform::forms().show<Form3>();
    advance(4000);
    // A second splash finds no step left. Had the first one kept it, runs would be 2 here.
    platform::forms().show<Form3>();
    advance(4000);
    EXPECT_EQ(runs, 1);
}

// One command line and what reading it must give. An empty file means that none was named; no exit
// status means that the program goes on to start, 0 that it ends after --version or -h, and 2 that
// the arguments were wrong.
struct Arguments {
    QStringList given;
    QString file;  // relative to the current folder
    std::optional<int> exitStatus;
};

TEST_F(CommandLineTest, ArgumentsAreReadBeforeAnyWindowOpens) {
    // The "--" ends the options, which is how "-dash.bmp" counts as a file although it begins with
    // a dash.
    const Arguments cases[] = {
        {{"vantrel"}, {}, std::nullopt},
        {{"vantrel", "photo.bmp"}, "photo.bmp", std::nullopt},
        {{"vantrel", "--", "-dash.bmp"}, "-dash.bmp", std::nullopt},
        {{"vantrel", "--version"}, {}, 0},
        {{"vantrel", "-h"}, {}, 0},
        {{"vantrel", "one.bmp", "two.bmp"}, {}, 2},
        {{"vantrel", "--bogus"}, {}, 2},
    };
    for (const Arguments& given : cases) {
        const vantrel::CommandLine read = vantrel::readCommandLine(given.given);
        // The file is expected as an absolute path. An empty name is kept apart, because
        // absoluteFilePath() would turn it into the current folder.
        const QString expected =
            given.file.isEmpty() ? QString() : QDir::current().absoluteFilePath(given.file);
        EXPECT_EQ(read.file, expected) << given.given.join(' ').toStdString();
        EXPECT_EQ(read.exitStatus, given.exitStatus) << given.given.join(' ').toStdString();
    }
    // Reading the arguments, even wrong ones, must leave the form registry without an open window.
    EXPECT_TRUE(platform::forms().openNames().empty());
}

// A compositor finds the icon of the program by its desktop file name: the package's menu entry.
TEST(ProgramIdentity, TheDesktopFileNameIsThePackagesMenuEntry) {
    // The packaging folder is a string literal from the build, joined to "/" by the compiler; the
    // identity constant holds the name without its ".desktop" suffix.
    QFile entry(QStringLiteral(VANTREL_PACKAGING_DIR "/") +
                QString::fromLatin1(vantrel::identity::kDesktopFileName) + QStringLiteral(".desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << entry.fileName().toStdString();
    const QByteArray text = entry.readAll();
    // The newlines on both sides make this match the whole line, not a longer icon name that
    // begins the same way.
    EXPECT_TRUE(text.contains("\nIcon=vantrel\n"));
    EXPECT_FALSE(text.contains("NoDisplay=true")) << "the entry that the menu shows";
}

}  // namespace
