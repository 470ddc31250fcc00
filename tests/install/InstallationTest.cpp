// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstallerFixture.h"
#include "platform/drives/LayerPrograms.h"

#include "install/Form1.h"
#include "install/Form2.h"
#include "install/message.h"
#include "platform/forms/Twips.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <sys/stat.h>

namespace fs = std::filesystem;
using install::Form1;
using install::Form2;
using install::message;
using platform::ExpandProblem;

namespace {

platform::Forms& forms() { return platform::forms(); }

const std::string kProgramShortcutMissing = "Shortcut \"Vantrel 32\": vantrel.exe was not installed.";

const char* const kCompleted =
    "Setup was completed sucessfully.  To run the program click its icon in the start menu.";

class InstallationTest : public InstallerFixture {
protected:
    fs::path installed(const std::string& name) const { return driveC() / "Vantrel" / name; }
    std::string entry(const std::string& title) const {
        return readFile(applications() / "Vantrel" / (title + ".desktop"));
    }
    std::vector<std::string> execOf(const std::string& title) const {
        return execArguments(entryValue(entry(title), "Exec"));
    }
    const install::InstallationReport& report() const { return forms().find<Form2>()->report(); }
    bool runNowOffered() const {
        return forms().find<message>()->Command2->isVisibleTo(forms().find<message>());
    }
    void useRealExpand() { platform::installExpandCommand(&realExpand); }
    void endInstaller() {
        forms().end();
        platform::testing::processDeferredDeletes();
    }

    platform::ExpandProgram realExpand{QStringLiteral(VANTREL_BIN_DIR "/expand")};
};

TEST_F(InstallationTest, TheInstallationRunsOnceTwoSecondsAfterTheWindowOpensAndExpandsTheFilesInOrder) {
    startAndChoose("c:\\Vantrel");
    forms().find<Form1>()->Command1->click();
    const Form2* installing = forms().find<Form2>();
    EXPECT_EQ(installing->windowTitle(), "Installing...");
    EXPECT_EQ(installing->Location1->caption(), "Installing to ");
    EXPECT_EQ(installing->location->caption(), "c:\\Vantrel\\");
    EXPECT_EQ(installing->progress->caption(), "0 % Done");
    EXPECT_EQ(installing->filename->caption(), "");

    advance(1999);
    EXPECT_TRUE(fakeExpand.calls.empty());
    advance(1);
    const fs::path here = fs::current_path();
    const std::vector<std::pair<std::string, std::string>> expected{
        {"vantrel.ex_", "vantrel.exe"}, {"vantrel.hl_", "vantrel.hlp"},  {"logos.sy_", "logos.sys"},
        {"logow.sy_", "logow.sys"},     {"newoff.bm_", "newoff.bmp"},    {"97st.bm_", "97st.bmp"},
        {"readme.tx_", "readme.txt"},   {"comdlg32.oc_", "comdlg32.ocx"}};
    ASSERT_EQ(fakeExpand.calls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(fakeExpand.calls[i].compressed, here / expected[i].first);
        EXPECT_EQ(fakeExpand.calls[i].destination, installed(expected[i].second));
    }
    advance(10000);
    EXPECT_EQ(fakeExpand.calls.size(), expected.size()) << "it runs once";
    EXPECT_EQ(fakes.beeper.count, 1);
    const Form1* store = forms().find<Form1>();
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
    for (const bool emptyMedium : {false, true}) {
        if (emptyMedium) useRealExpand();
        startAndChoose("c:\\Vantrel");
        forms().find<Form1>()->Command1->click();
        Form2* installing = forms().find<Form2>();
        QStringList progress;
        QStringList files;
        QObject::connect(installing->progress, &platform::Label::Change,
                         [&] { progress << installing->progress->caption(); });
        QObject::connect(installing->filename, &platform::Label::Change,
                         [&] { files << installing->filename->caption(); });
        advance(2000);
        EXPECT_EQ(progress, progressTexts) << "empty medium: " << emptyMedium;
        EXPECT_EQ(files, fileTexts) << "empty medium: " << emptyMedium;
        EXPECT_TRUE(forms().isOpen<message>());
        endInstaller();
    }
}

TEST_F(InstallationTest, TheShortcutsAreValidDesktopEntriesOfTheVantrelSubmenu) {
    installTo("c:\\Vantrel");
    EXPECT_EQ(completionText(), kCompleted);
    EXPECT_TRUE(runNowOffered());

    EXPECT_EQ(execOf("Vantrel 32"), std::vector<std::string>{installed("vantrel.exe").string()});
    const std::string helpViewer = (platform::userProgramFolder() / "winhelp").string();
    EXPECT_EQ(execOf("Vantrel Help"),
              (std::vector<std::string>{helpViewer, installed("vantrel.hlp").string()}));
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
    for (const fs::path& file : {applications() / "Vantrel/Vantrel 32.desktop",
                                 applications() / "Vantrel/Vantrel Help.desktop", directory})
        expectValidDesktopFile(file);
}

TEST_F(InstallationTest, EveryFaultEndsInACompletionWindowThatSaysWhatIsMissingAndWhy) {
    using Answers = std::map<std::string, platform::ExpandResult>;
    const auto everyFile = [](ExpandProblem problem) {
        Answers answers;
        for (const install::InstallationFile& file : install::installationFiles())
            answers[std::string(file.compressedName)] = {problem, ""};
        return answers;
    };
    // With no file installed, neither shortcut is made.
    const auto filesLines = [](const std::string& reason) {
        std::vector<std::string> lines;
        for (const install::InstallationFile& file : install::installationFiles())
            lines.push_back(std::string(file.installedName) + ": " + reason + ".");
        lines.push_back(kProgramShortcutMissing);
        lines.emplace_back("Shortcut \"Vantrel Help\": vantrel.hlp was not installed.");
        return lines;
    };
    const fs::path here = fs::current_path();
    std::string programsFolder = "z:" + applications().string();
    std::replace(programsFolder.begin(), programsFolder.end(), '/', '\\');
    struct Fault {
        const char* what;
        const char* destination;
        Answers answers;
        std::function<void()> arrange;
        std::vector<std::string> missing;
        bool runNow;
    };
    const std::vector<Fault> faults{
        {"a file missing from the medium",
         "c:\\Vantrel",
         {{"readme.tx_", {ExpandProblem::CompressedFileMissing, ""}}},
         {},
         {"readme.txt: readme.tx_ is missing from the installation medium."},
         true},
        {"a damaged program file",
         "c:\\Vantrel",
         {{"vantrel.ex_", {ExpandProblem::CompressedFileDamaged, ""}}},
         {},
         {"vantrel.exe: vantrel.ex_ on the installation medium is damaged.", kProgramShortcutMissing},
         false},
        {"a program file of another length than it declares",
         "c:\\Vantrel",
         {{"vantrel.ex_", {ExpandProblem::LengthMismatch, "Compressed data longer than its header says"}}},
         {},
         {"vantrel.exe: vantrel.ex_ on the installation medium is damaged: it does not expand to the "
          "length that "
          "it declares.",
          kProgramShortcutMissing},
         false},
        {"an expand that ran past its time limit",
         "c:\\Vantrel",
         {{"readme.tx_",
           {ExpandProblem::TimedOut, "expand did not finish within 120 seconds and was stopped"}}},
         {},
         {"readme.txt: expand did not finish within 120 seconds and was stopped."},
         true},
        {"failures that expand names by host paths",
         "c:\\Vantrel",
         {{"logos.sy_",
           {ExpandProblem::Failed,
            "Path/File access error: " + (here / "logos.sy_").string() + " (Is a directory)"}},
          {"logow.sy_", {ExpandProblem::Failed, "Device I/O error: " + installed("logow.sys").string()}}},
         {},
         {"logos.sys: Path/File access error: logos.sy_ (Is a directory).",
          "logow.sys: Device I/O error: c:\\Vantrel\\logow.sys."},
         true},
        {"a file where the destination folder should be",
         "c:\\Vantrel",
         {},
         [&] { writeFile(driveC() / "Vantrel", "a file"); },
         filesLines("c:\\Vantrel is a file, not a folder"),
         false},
        {"a file where a folder above the destination should be",
         "c:\\Vantrel\\Sub",
         {},
         [&] { writeFile(driveC() / "VANTREL", "a file"); },
         filesLines("c:\\Vantrel is a file, not a folder"),
         false},
        {"a full disk",
         "c:\\Vantrel",
         {{"97st.bm_", {ExpandProblem::DiskFull, ""}}, {"comdlg32.oc_", {ExpandProblem::DiskFull, ""}}},
         {},
         {"97st.bmp: the disk is full.", "comdlg32.ocx: the disk is full."},
         true},
        {"a read-only destination",
         "c:\\Vantrel",
         everyFile(ExpandProblem::DestinationRefused),
         {},
         filesLines("c:\\Vantrel\\ cannot be written"),
         false},
        {"a read-only file in the destination, which the writer leaves as it is",
         "c:\\Vantrel",
         {{"readme.tx_", {ExpandProblem::DestinationRefused, ""}}},
         [&] {
             writeFile(driveC() / "Vantrel" / "readme.txt", "the user's own");
             fs::permissions(driveC() / "Vantrel" / "readme.txt", fs::perms::owner_read);
         },
         {"readme.txt: c:\\Vantrel\\readme.txt is read-only and was not replaced."},
         true},
        {"no expand program",
         "c:\\Vantrel",
         everyFile(ExpandProblem::ProgramMissing),
         {},
         filesLines("the expand program is missing from the installation medium"),
         false},
        {"a success without a file",
         "c:\\Vantrel",
         {{"logow.sy_", {}}},
         {},
         {"logow.sys: expand wrote no file."},
         true},
        {"a destination whose parent does not exist",
         "c:\\No\\Vantrel",
         {},
         {},
         filesLines("the folder c:\\No\\Vantrel\\ does not exist"),
         false},
        {"a drive that does not exist",
         "q:\\Vantrel",
         {},
         {},
         filesLines("the folder q:\\Vantrel\\ does not exist"),
         false},
        {"a Programs folder that is no folder",
         "c:\\Vantrel",
         {},
         [&] { writeFile(applications(), "a file"); },
         {"Shortcut \"Vantrel 32\": Path not found: " + programsFolder + ".",
          "Shortcut \"Vantrel Help\": Path not found: " + programsFolder + "."},
         true},
        {"an empty destination, the root of drive C:", "", {}, {}, {}, true},
        {"an existing destination",
         "c:\\Vantrel",
         {},
         [&] { fs::create_directories(driveC() / "VANTREL"); },
         {},
         true},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.what);
        fs::remove_all(applications());
        fs::remove_all(driveC());
        fs::create_directories(driveC());
        fakeExpand.answers = fault.answers;
        if (fault.arrange) fault.arrange();
        installTo(fault.destination);
        ASSERT_TRUE(forms().isOpen<message>());
        EXPECT_EQ(report().missing(), fault.missing);
        EXPECT_EQ(runNowOffered(), fault.runNow);
        EXPECT_EQ(forms().find<Form2>()->progress->caption(), "100% Done");
        if (fault.missing.empty())
            EXPECT_EQ(completionText(), kCompleted);
        else
            EXPECT_EQ(completionText().toStdString().find("sucessfully"), std::string::npos);
        for (const std::string& line : fault.missing)
            EXPECT_NE(completionText().toStdString().find(line), std::string::npos) << line;
        endInstaller();
    }
}

TEST_F(InstallationTest, TheCompletionWindowPutsTheListBetweenAPlainHeadAndWhatToDoNext) {
    fakeExpand.answers["readme.tx_"] = {ExpandProblem::CompressedFileMissing, ""};
    installTo("c:\\Vantrel");
    EXPECT_EQ(completionText(),
              "Setup was not completed.  These are missing:\n\n"
              "readme.txt: readme.tx_ is missing from the installation medium.\n\n"
              "Run Now starts the program that was installed.");
    const message* completion = forms().find<message>();
    EXPECT_GE(completion->Label1->height(),
              completion->Label1->heightForWidth(completion->Label1->width()))
        << "the list is not clipped";
    EXPECT_LT(completion->Label1->geometry().bottom(), completion->Command1->y());
}

// A label shows its whole caption: every line within its width, all lines within its height.
void expectShownWhole(const platform::Label* label) {
    const QFontMetrics metrics(label->font());
    for (const QString& line : label->text().split(u'\n'))
        EXPECT_LE(metrics.horizontalAdvance(line), label->contentsRect().width()) << line.toStdString();
    EXPECT_LE(metrics.size(0, label->text()).height(), label->contentsRect().height())
        << label->text().toStdString();
    const QRegularExpression blanks(QStringLiteral("\\s"));
    EXPECT_EQ(label->text().remove(blanks).toStdString(), label->caption().remove(blanks).toStdString());
}

void expectWithin(const QWidget* control, const QWidget* window) {
    const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());
    EXPECT_TRUE(window->rect().contains(place)) << control->objectName().toStdString();
}

// A path on its line: too wide for it, it keeps its start and its end around "…", and its tooltip
// shows it whole.
void expectElidedInTheMiddle(const platform::Label* label) {
    const QString whole = label->caption();
    const QString shown = label->text();
    const qsizetype ellipsis = shown.indexOf(QChar(0x2026));
    ASSERT_GT(ellipsis, 0) << shown.toStdString();
    EXPECT_TRUE(whole.startsWith(shown.left(ellipsis))) << shown.toStdString();
    EXPECT_TRUE(whole.endsWith(shown.mid(ellipsis + 1))) << shown.toStdString();
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(shown), label->contentsRect().width());
    EXPECT_EQ(label->toolTip(), whole);
}

TEST_F(InstallationTest, ALongDestinationKeepsTheInstallationWindowsSizeAndIsShownWholeInTheReport) {
    const QString destination =
        "c:\\R&D Programs\\Vantrel Boot Screen Utility For "
        "Windows_95_And_Every_Later_Version_Of_It_Too";
    startAndChoose(destination);
    forms().find<Form1>()->Command1->click();
    Form2* installing = forms().find<Form2>();
    const QSize designed = platform::twipsSize(4455, 1605);
    EXPECT_EQ(installing->size(), designed);
    expectElidedInTheMiddle(installing->location);
    EXPECT_TRUE(installing->location->text().startsWith("c:\\R&D")) << "\"&\" is shown as it is";
    int filesShown = 0;
    QObject::connect(installing->filename, &platform::Label::Change, [&] {
        ++filesShown;
        if (installing->filename->caption().startsWith(destination))
            expectElidedInTheMiddle(installing->filename);
    });

    advance(2000);

    EXPECT_EQ(filesShown, 9);
    EXPECT_EQ(installing->size(), designed);
    ASSERT_TRUE(forms().isOpen<message>());
    const message* completion = forms().find<message>();
    EXPECT_NE(completionText().indexOf("the folder " + destination + "\\ does not exist"), -1)
        << "the report lists it";
    expectShownWhole(completion->Label1);
    expectWithin(completion->Label1, completion);
    EXPECT_LT(completion->Label1->geometry().bottom(), completion->Command1->y());
}

// A report taller than the screen scrolls inside the window, which stays on the screen with its
// buttons; one that fits needs no scrolling.
TEST_F(InstallationTest, TheCompletionWindowStaysWithinTheScreenWithItsButtons) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const int length : {40, 1200}) {
        SCOPED_TRACE(length);
        startAndChoose("c:\\No\\" + QString(length, u'v'));
        forms().find<Form1>()->Command1->click();
        advance(2000);
        message* completion = forms().find<message>();
        ASSERT_NE(completion, nullptr);
        EXPECT_LE(completion->frameGeometry().height(), screen.height());
        expectWithin(completion->Command1, completion);
        expectShownWhole(completion->Label1);
        EXPECT_EQ(completion->ReportArea != nullptr, length == 1200);
        if (completion->ReportArea) {
            QScrollBar* bar = completion->ReportArea->verticalScrollBar();
            EXPECT_GT(bar->maximum(), 0);
            expectWithin(completion->ReportArea, completion);
            EXPECT_LT(completion->ReportArea->geometry().bottom(), completion->Command1->y());
            EXPECT_LE(completion->Label1->width() + bar->width(), completion->ReportArea->width());
        }
        endInstaller();
    }
}

// The real expand, on a medium that Debian's mscompress made.
TEST_F(InstallationTest, TheMediumIsInstalledByteForByteAndAFileRemovedFromItIsNamed) {
    const ScopedUmask mask(022);
    const auto contents = writeMedium();
    useRealExpand();
    installTo("c:\\Vantrel");
    EXPECT_EQ(completionText(), kCompleted);
    for (const auto& [name, bytes] : contents) EXPECT_EQ(readFile(installed(name)), bytes) << name;
    struct stat info {};
    ASSERT_EQ(::stat(installed("vantrel.exe").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    endInstaller();

    fs::remove(medium() / "97st.bm_");
    writeFile(medium() / "logos.sy_", "SZDD but not really");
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
    fs::permissions(installed("readme.txt"), fs::perms::owner_read | fs::perms::group_read);
    installTo("c:\\Vantrel");
    EXPECT_EQ(report().missing(),
              std::vector<std::string>{
                  "readme.txt: c:\\Vantrel\\readme.txt is read-only and was not replaced."});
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
    for (int i = 0; i < 4; ++i) program[10 + i] = static_cast<char>((1000 >> (8 * i)) & 0xff);
    writeFile(medium() / "vantrel.ex_", program);

    installTo("c:\\Vantrel");

    EXPECT_EQ(report().missing(),
              (std::vector<std::string>{
                  "vantrel.exe: vantrel.ex_ on the installation medium is damaged: it does not "
                  "expand to the length that it declares.",
                  kProgramShortcutMissing}));
    EXPECT_FALSE(runNowOffered());
    EXPECT_EQ(readFile(installed("vantrel.exe")), "the program installed before");
    EXPECT_FALSE(fs::exists(applications() / "Vantrel" / "Vantrel 32.desktop"));
}

// Counts what reaches a widget: the keys and clicks, and its paintings.
class EventCounter final : public QObject {
public:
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
    fs::remove(medium() / "vantrel.hl_");
    ASSERT_EQ(::mkfifo((medium() / "vantrel.hl_").c_str(), 0600), 0);
    useRealExpand();
    startAndChoose("c:\\Vantrel");
    forms().find<Form1>()->Command1->click();
    Form2* installing = forms().find<Form2>();
    EventCounter window;
    EventCounter progress;
    installing->installEventFilter(&window);
    installing->progress->installEventFilter(&progress);
    QObject::connect(installing->progress, &platform::Label::Change, [&] { progress.paints = 0; });
    QString fileWhileWaiting;
    QString progressWhileWaiting;
    int progressPaintsWhileWaiting = 0;
    // The first thing that the event loop runs once the help file's expand has started.
    QObject::connect(installing->filename, &platform::Label::Change, [&] {
        if (installing->filename->caption() != "c:\\Vantrel\\vantrel.hlp") return;
        QTimer::singleShot(0, [&] {
            fileWhileWaiting = installing->filename->caption();
            progressWhileWaiting = installing->progress->caption();
            progressPaintsWhileWaiting = progress.paints;
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(installing, &enter);
            const QPointF inside(10, 10);
            QMouseEvent click(QEvent::MouseButtonPress, inside, installing->mapToGlobal(inside),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(installing, &click);
            QCoreApplication::postEvent(installing,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
            advance(120000);
        });
    });

    advance(2000);

    EXPECT_EQ(fileWhileWaiting, "c:\\Vantrel\\vantrel.hlp");
    EXPECT_EQ(progressWhileWaiting, "10% Done");
    EXPECT_GT(progressPaintsWhileWaiting, 0) << "the progress was painted while expand ran";
    QCoreApplication::processEvents();
    EXPECT_EQ(window.input, 0) << "input reached the window";
    ASSERT_TRUE(forms().isOpen<message>());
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
    const std::string nasty = R"(-rf my "dir"; $(touch pwned) `touch pwned` & 'q' | %f)";
    struct Case {
        std::string typed;
        fs::path folder;
    };
    for (const Case& c : {Case{"c:\\" + nasty, driveC() / nasty}, Case{"-x", fs::current_path() / "-x"}}) {
        SCOPED_TRACE(c.typed);
        installTo(QString::fromStdString(c.typed));
        EXPECT_EQ(completionText(), kCompleted);
        for (const auto& [name, bytes] : contents) EXPECT_EQ(readFile(c.folder / name), bytes) << name;
        const fs::path group = applications() / "Vantrel";
        std::vector<std::string> command{(c.folder / "vantrel.exe").string()};
        if (c.typed.find('%') != std::string::npos) command.insert(command.begin(), "setsid");
        EXPECT_EQ(execArguments(entryValue(readFile(group / "Vantrel 32.desktop"), "Exec")), command);
        expectValidDesktopFile(group / "Vantrel 32.desktop");
        expectValidDesktopFile(group / "Vantrel Help.desktop");
        forms().find<message>()->Command2->click();
        ASSERT_EQ(fakes.launcher.programs.size(), 1u);
        EXPECT_EQ(fakes.launcher.programs[0].program.toStdString(), (c.folder / "vantrel.exe").string());
        fakes.launcher.programs.clear();
        platform::testing::processDeferredDeletes();
    }
    for (const auto& file : fs::recursive_directory_iterator(home()))
        EXPECT_NE(file.path().filename(), "pwned") << file.path();
}

}  // namespace
