// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstallationFixture.h"

#include "install/Form1.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <sys/stat.h>

namespace fs = std::filesystem;
using install::Form1;
using install::Form2;
using install::message;

namespace {

// Drives the installation window from the chosen destination to what it leaves on the disk: files,
// shortcuts, icons and the report. The time is the fixture's, moved by advance, so the two-second
// wait and expand's time limit pass without real waiting. Some tests use the fake expand and look
// at its calls; others write a medium, switch to the real program with useRealExpand and compare
// the bytes. The switch has to come before the installation runs, and endInstaller between two
// runs in one test.
platform::Forms& forms() { return platform::forms(); }

using InstallationTest = InstallationFixture;

TEST_F(InstallationTest, TheInstallationRunsOnceTwoSecondsAfterTheWindowOpensAndExpandsTheFilesInOrder) {
    startAndChoose("c:\\Vantrel");
    forms().find<Form1>()->Command1->click();
    const Form2* installing = forms().find<Form2>();
    EXPECT_EQ(installing->windowTitle(), "Installing...");
    EXPECT_EQ(installing->Location1->caption(), "Installing to ");
    EXPECT_EQ(installing->location->caption(), "c:\\Vantrel\\");
    EXPECT_EQ(installing->progress->caption(), "0 % Done");
    EXPECT_EQ(installing->filename->caption(), "");

    // One millisecond short of the delay nothing may have started; the next one must bring the
    // whole run.
    advance(1999);
    EXPECT_TRUE(fakeExpand.calls.empty());
    advance(1);
    // The compressed files are looked for in the current folder, which plays the medium.
    const fs::path here = fs::current_path();
    const std::vector<std::pair<std::string, std::string>> expected{
        {"vantrel.ex_", "vantrel.exe"}, {"vantrel.hl_", "vantrel.hlp"},  {"logos.sy_", "logos.sys"},
        {"logow.sy_", "logow.sys"},     {"newoff.bm_", "newoff.bmp"},    {"97st.bm_", "97st.bmp"},
        {"readme.tx_", "readme.txt"},   {"comdlg32.oc_", "comdlg32.ocx"}};
    // Asserted, because the loop indexes the calls by the expected list.
    ASSERT_EQ(fakeExpand.calls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(fakeExpand.calls[i].compressed, here / expected[i].first);
        EXPECT_EQ(fakeExpand.calls[i].destination, installed(expected[i].second));
    }
    // Were the timer a repeating one, this span would start the work again and double the calls.
    advance(10000);
    EXPECT_EQ(fakeExpand.calls.size(), expected.size()) << "it runs once";
    EXPECT_EQ(fakes.beeper.count, 1);
    const Form1* store = forms().find<Form1>();
    // The first form is hidden but not destroyed, since its field holds the destination with the
    // backslash that was added to "c:\Vantrel".
    ASSERT_NE(store, nullptr) << "the destination field serves on as its store";
    EXPECT_FALSE(store->isVisible());
    EXPECT_EQ(store->Location->text(), "c:\\Vantrel\\");
}

TEST_F(InstallationTest, TheCaptionsFollowTheFileTableWhetherTheFilesCameOrNot) {
    const QStringList progressTexts{"10% Done", "30% Done", "40% Done", "50% Done",
                                    "60% Done", "70% Done", "80% Done", "100% Done"};
    const QStringList fileTexts{
        "c:\\Vantrel\\vantrel.exe", "c:\\Vantrel\\vantrel.hlp",  "c:\\Vantrel\\logos.sys",
        "c:\\Vantrel\\logow.sys",   "c:\\Vantrel\\newoff.bmp",   "c:\\Vantrel\\97st.bmp",
        "c:\\Vantrel\\readme.txt",  "c:\\Vantrel\\comdlg32.ocx", "Creating Link in Startup Menu"};
    // The fake has to go first: useRealExpand is not undone within the loop. In the second pass no
    // medium was written, so no file arrives, and still the captions must be the same.
    for (const bool emptyMedium : {false, true}) {
        if (emptyMedium) useRealExpand();
        startAndChoose("c:\\Vantrel");
        forms().find<Form1>()->Command1->click();
        Form2* installing = forms().find<Form2>();
        QStringList progress;
        QStringList files;
        // Connected after the window opened, so the starting "0 % Done" is not in the list. The
        // shortcut step changes only the file caption, hence eight progress texts against nine
        // file texts.
        QObject::connect(installing->progress, &platform::Label::Change,
                         [&] { progress << installing->progress->caption(); });
        QObject::connect(installing->filename, &platform::Label::Change,
                         [&] { files << installing->filename->caption(); });
        advance(2000);
        EXPECT_EQ(progress, progressTexts) << "empty medium: " << emptyMedium;
        EXPECT_EQ(files, fileTexts) << "empty medium: " << emptyMedium;
        EXPECT_TRUE(forms().isOpen<message>());
        // The connected handlers refer to the two lists, so the windows are ended while the lists
        // still exist.
        endInstaller();
    }
}

TEST_F(InstallationTest, TheShortcutsAreValidDesktopEntriesOfTheVantrelSubmenu) {
    installTo("c:\\Vantrel");
    EXPECT_EQ(completionText(), kCompleted);
    EXPECT_TRUE(runNowOffered());

    // One argument, although the shortcut's title has a space: execOf returns the command split as
    // a launcher would split it.
    EXPECT_EQ(execOf("Vantrel 32"), std::vector<std::string>{installed("vantrel.exe").string()});
    const std::string helpViewer = (platform::userProgramFolder() / "winhelp").string();
    EXPECT_EQ(execOf("Vantrel Help"),
              (std::vector<std::string>{helpViewer, installed("vantrel.hlp").string()}));
    // A count of 1 shows that both shortcuts went into the same folder and that no second one
    // differs from it only in letter case.
    EXPECT_EQ(std::distance(fs::directory_iterator(applications()), fs::directory_iterator()), 1)
        << "the group \"vantrel\" of the shortcuts is the folder \"Vantrel\"";

    const fs::path directory = home() / "data/desktop-directories/startmenu-Vantrel.directory";
    const fs::path menu = home() / "config/menus/applications-merged/startmenu-Vantrel.menu";
    EXPECT_EQ(entryValue(readFile(directory), "Name"), "Vantrel");
    const std::string menuText = readFile(menu);
    for (const char* part :
         {"<Name>Applications</Name>", "<Directory>startmenu-Vantrel.directory</Directory>",
          "<Filename>Vantrel-Vantrel 32.desktop</Filename>",
          "<Filename>Vantrel-Vantrel Help.desktop</Filename>"})
        EXPECT_NE(menuText.find(part), std::string::npos) << part;
    // The menu file is XML and not a desktop entry, so it is left out of this validation.
    for (const fs::path& file : {applications() / "Vantrel/Vantrel 32.desktop",
                                 applications() / "Vantrel/Vantrel Help.desktop", directory})
        expectValidDesktopFile(file);
}

// As on Windows, where a shortcut shows its program's icon, both show the program's icon: the
// installer puts it in the user's icon theme at every size that the package installs.
TEST_F(InstallationTest, BothShortcutsShowTheProgramsIconFromTheUsersIconTheme) {
    installTo("c:\\Vantrel");
    for (const char* title : {"Vantrel 32", "Vantrel Help"})
        EXPECT_EQ(entryValue(entry(title), "Icon"), "vantrel") << title;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const fs::path icon = home() / "data/icons/hicolor" / folder / "apps/vantrel.png";
        // A missing or unreadable picture gives a null image of size 0 x 0, so the comparison of
        // sizes also proves that the file exists and is a PNG.
        const QImage picture(QString::fromStdString(icon.string()), "PNG");
        EXPECT_EQ(picture.size(), QSize(size, size)) << icon;
    }
}

// A group folder that the installation made goes again when no shortcut could be made in it; one
// that was there before (in any letter case, as on FAT) stays, and no second one is made beside it.
TEST_F(InstallationTest, AGroupFolderLeftWithoutShortcutsIsRemovedUnlessItWasThereBefore) {
    for (const bool wasThere : {false, true}) {
        SCOPED_TRACE(wasThere ? "there before" : "made by the installation");
        // Brings both passes to the same empty Programs folder, whatever the pass before left.
        fs::remove_all(applications());
        fs::create_directories(applications());
        if (wasThere) fs::create_directory(applications() / "VANTREL");
        // With no file installed neither shortcut can be made, which is the condition for removing
        // the group folder.
        for (const install::InstallationFile& file : install::installationFiles())
            fakeExpand.answers[std::string(file.compressedName)] = {
                platform::ExpandProblem::CompressedFileMissing, ""};
        installTo("c:\\Vantrel");
        std::vector<std::string> groups;
        for (const fs::directory_entry& entry : fs::directory_iterator(applications()))
            groups.push_back(entry.path().filename().string());
        // The exact list also shows that no "Vantrel" appeared beside "VANTREL".
        EXPECT_EQ(groups, wasThere ? std::vector<std::string>{"VANTREL"} : std::vector<std::string>{});
        endInstaller();
    }
}

// The real expand, on a medium that Debian's mscompress made.
TEST_F(InstallationTest, TheMediumIsInstalledByteForByteAndAFileRemovedFromItIsNamed) {
    // Fixes which permission bits are taken away, so the mode 0755 expected below does not depend
    // on the umask that the tests were started with.
    const ScopedUmask mask(022);
    const auto contents = writeMedium();
    useRealExpand();
    installTo("c:\\Vantrel");
    EXPECT_EQ(completionText(), kCompleted);
    for (const auto& [name, bytes] : contents) EXPECT_EQ(readFile(installed(name)), bytes) << name;
    struct stat info {};
    ASSERT_EQ(::stat(installed("vantrel.exe").c_str(), &info), 0);
    // The mask drops the file type that st_mode also carries and keeps the permission and special
    // bits.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    endInstaller();

    // The second run meets one file that is gone and one that starts with the letters of the
    // format's signature but does not go on as it should. They are reported as two different
    // problems, in the order of the table and not of this arrangement.
    fs::remove(medium() / "97st.bm_");
    writeFile(medium() / "logos.sy_", "SZDD but not really");
    // Without this the files of the first run would still be there, and the check for their
    // absence would fail.
    fs::remove_all(driveC() / "Vantrel");
    installTo("c:\\Vantrel");
    EXPECT_EQ(report().missing(),
              (std::vector<std::string>{"logos.sys: logos.sy_ on the installation medium is damaged.",
                                        "97st.bmp: 97st.bm_ is missing from the installation medium."}));
    EXPECT_TRUE(runNowOffered());
    EXPECT_FALSE(fs::exists(installed("97st.bmp")) || fs::exists(installed("logos.sys")));
}

// The real expand leaves a read-only file as it is (for root too: it has no write bit) and the
// others are installed beside it; the report names that file alone.
TEST_F(InstallationTest, AReadOnlyFileInTheDestinationIsNamedAsNotReplaced) {
    const auto contents = writeMedium();
    useRealExpand();
    writeFile(installed("readme.txt"), "the user's own");
    // No write bit for anyone, set after the text was written.
    fs::permissions(installed("readme.txt"), fs::perms::owner_read | fs::perms::group_read);
    installTo("c:\\Vantrel");
    EXPECT_EQ(report().missing(),
              std::vector<std::string>{
                  "readme.txt: c:\\Vantrel\\readme.txt is read-only and was not replaced."});
    // The user's text must survive, since a report of "not replaced" would be wrong if the file
    // had been emptied first.
    EXPECT_EQ(readFile(installed("readme.txt")), "the user's own");
    for (const auto& [name, bytes] : contents) {
        if (name != "readme.txt") {
            EXPECT_EQ(readFile(installed(name)), bytes) << name;
        }
    }
    EXPECT_TRUE(runNowOffered());
}

// A program file whose header declares less than its data holds is not installed over the
// program installed before, and its shortcut is not made.
TEST_F(InstallationTest, AMediumFileOfAnotherLengthThanItDeclaresReplacesNothing) {
    writeMedium();
    useRealExpand();
    writeFile(installed("vantrel.exe"), "the program installed before");
    std::string program = readFile(medium() / "vantrel.ex_");
    // The header keeps the expanded length in bytes 10 to 13, lowest byte first. 1000 is 0x3E8, so
    // they become E8 03 00 00, while the compressed data behind them stays as it was.
    for (int i = 0; i < 4; ++i) program[10 + i] = static_cast<char>((1000 >> (8 * i)) & 0xff);
    writeFile(medium() / "vantrel.ex_", program);

    installTo("c:\\Vantrel");

    EXPECT_EQ(report().missing(),
              (std::vector<std::string>{
                  "vantrel.exe: vantrel.ex_ on the installation medium is damaged: it does not "
                  "expand to the length that it declares.",
                  kProgramShortcutMissing}));
    // An older vantrel.exe does lie in the folder, so the offer follows what this run installed
    // and not what exists there.
    EXPECT_FALSE(runNowOffered());
    EXPECT_EQ(readFile(installed("vantrel.exe")), "the program installed before");
    EXPECT_FALSE(fs::exists(applications() / "Vantrel" / "Vantrel 32.desktop"));
}

// Counts what reaches a widget: the keys and clicks, and its paintings.
class EventCounter final : public QObject {
public:
    // Returns false, so the counter only watches and the widget still gets its events.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->isInputEvent()) ++input;
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    int input = 0;
    int paints = 0;
};

// The real expand, on a medium whose help file never delivers its data (a pipe that nobody
// writes). While expand waits, the window paints the captions that changed, the user's keys and
// clicks are dropped rather than kept for later, and at the time limit expand is stopped and
// the file named as missing.
TEST_F(InstallationTest, WhileExpandRunsTheWindowPaintsAndHoldsOffInputUntilTheTimeLimitStopsIt) {
    writeMedium();
    // mkfifo fails if the name is taken, so the ordinary file has to go first. Opening a pipe to
    // read waits for a writer, and none ever comes.
    fs::remove(medium() / "vantrel.hl_");
    ASSERT_EQ(::mkfifo((medium() / "vantrel.hl_").c_str(), 0600), 0);
    useRealExpand();
    startAndChoose("c:\\Vantrel");
    forms().find<Form1>()->Command1->click();
    Form2* installing = forms().find<Form2>();
    // Two counters, because input is sent to the window while the paintings of interest are those
    // of the progress label.
    EventCounter window;
    EventCounter progress;
    installing->installEventFilter(&window);
    installing->progress->installEventFilter(&progress);
    // Starts the count again at each new caption, so that a painting of an earlier text cannot
    // pass for one of the current text.
    QObject::connect(installing->progress, &platform::Label::Change, [&] { progress.paints = 0; });
    QString fileWhileWaiting;
    QString progressWhileWaiting;
    int progressPaintsWhileWaiting = 0;
    // The first thing that the event loop runs once the help file's expand has started.
    QObject::connect(installing->filename, &platform::Label::Change, [&] {
        // The installation passes through this handler for each file; only the help file's expand
        // hangs, so only there is the probe set.
        if (installing->filename->caption() != "c:\\Vantrel\\vantrel.hlp") return;
        // A timer of 0 runs when the event loop next turns, and that happens while the
        // installation waits for expand. Reading the values directly here would be too early,
        // before the wait and its paintings.
        QTimer::singleShot(0, [&] {
            fileWhileWaiting = installing->filename->caption();
            progressWhileWaiting = installing->progress->caption();
            progressPaintsWhileWaiting = progress.paints;
            // sendEvent delivers at once and does not take over the event, so these two can live
            // on the stack. The posted key below is queued and owned by Qt, so it has to come from
            // the heap.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(installing, &enter);
            const QPointF inside(10, 10);
            QMouseEvent click(QEvent::MouseButtonPress, inside, installing->mapToGlobal(inside),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(installing, &click);
            // Tests the other way in: a key that waits in the queue could still arrive after the
            // installation, and it must not.
            QCoreApplication::postEvent(installing,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
            // Runs inside the outer advance(2000), while expand is still waiting, and carries the
            // clock to the limit of 120 seconds. Without it the pipe would hold the installation
            // up.
            advance(120000);
        });
    });

    advance(2000);

    EXPECT_EQ(fileWhileWaiting, "c:\\Vantrel\\vantrel.hlp");
    // The percentage belongs to the first file, which is finished; the second is the one being
    // waited for.
    EXPECT_EQ(progressWhileWaiting, "10% Done");
    EXPECT_GT(progressPaintsWhileWaiting, 0) << "the progress was painted while expand ran";
    // Lets any input that was held back be delivered now, so the count that follows would show it.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.input, 0) << "input reached the window";
    ASSERT_TRUE(forms().isOpen<message>());
    // Only the help file and the shortcut that needs it are listed, so the six files after it were
    // still installed.
    EXPECT_EQ(
        report().missing(),
        (std::vector<std::string>{"vantrel.hlp: expand did not finish within 120 seconds and was stopped.",
                                  "Shortcut \"Vantrel Help\": vantrel.hlp was not installed."}));
    EXPECT_FALSE(fs::exists(installed("vantrel.hlp")));
    EXPECT_TRUE(fs::exists(installed("readme.txt"))) << "the installation went on";
}

TEST_F(InstallationTest, TheDestinationTextIsOnlyEverData) {
    const auto contents = writeMedium();
    useRealExpand();
    // Spaces, quotes, a leading dash, command substitutions, a pipe and a percent code, but
    // neither slash nor backslash, so on drive C it is the name of a single folder.
    const std::string nasty = R"(-rf my "dir"; $(touch pwned) `touch pwned` & 'q' | %f)";
    struct Case {
        std::string typed;
        fs::path folder;
    };
    // The second destination has no drive letter and is taken relative to the current folder; its
    // dash would make it an option if it were handed over bare.
    for (const Case& c : {Case{"c:\\" + nasty, driveC() / nasty}, Case{"-x", fs::current_path() / "-x"}}) {
        SCOPED_TRACE(c.typed);
        installTo(QString::fromStdString(c.typed));
        EXPECT_EQ(completionText(), kCompleted);
        for (const auto& [name, bytes] : contents) EXPECT_EQ(readFile(c.folder / name), bytes) << name;
        const fs::path group = applications() / "Vantrel";
        std::vector<std::string> command{(c.folder / "vantrel.exe").string()};
        // For the destination that ends in %f, setsid is expected in front of the program; for
        // "-x" the program stands alone. In both the path must come back unchanged, with %f as
        // plain letters and not as the field code for a file.
        if (c.typed.find('%') != std::string::npos) command.insert(command.begin(), "setsid");
        EXPECT_EQ(execArguments(entryValue(readFile(group / "Vantrel 32.desktop"), "Exec")), command);
        expectValidDesktopFile(group / "Vantrel 32.desktop");
        expectValidDesktopFile(group / "Vantrel Help.desktop");
        forms().find<message>()->Command2->click();
        ASSERT_EQ(fakes.launcher.programs.size(), 1u);
        // The launcher must be given the same path as the shortcut, unquoted and unescaped.
        EXPECT_EQ(fakes.launcher.programs[0].program.toStdString(), (c.folder / "vantrel.exe").string());
        // Each case expects exactly one started program, so the record is emptied for the next.
        fakes.launcher.programs.clear();
        // This loop calls no endInstaller: the click on Run Now closes the installer, and only the
        // queued deletions remain to be run.
        platform::testing::processDeferredDeletes();
    }
    // Had a shell read the name, its touch would have left this file. The search covers the whole
    // home folder, since such a command could run in a subfolder.
    for (const auto& file : fs::recursive_directory_iterator(home()))
        EXPECT_NE(file.path().filename(), "pwned") << file.path();
}

}  // namespace
