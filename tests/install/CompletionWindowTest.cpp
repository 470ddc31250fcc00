// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstallationFixture.h"

#include "install/Form1.h"
#include "platform/forms/Twips.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>

#include <functional>
#include <sys/stat.h>

namespace fs = std::filesystem;
using install::Form1;
using install::Form2;
using install::message;
using platform::ExpandProblem;

namespace {

// Runs whole installations against a fake expand and checks the completion window that ends them:
// what its report lists, whether it offers Run Now, and whether its text fits. A test sets the
// answers of fakeExpand by compressed name, picks a destination, and moves the clock on by two
// seconds; the installation window then does its work and the completion window opens. The
// expected lines come from the file table, so the report must keep the table's order. The expect
// helpers below measure labels and controls in pixels, and work on windows that are still open. A
// test that installs more than once ends the installer between runs.
platform::Forms& forms() { return platform::forms(); }

using CompletionWindowTest = InstallationFixture;

TEST_F(CompletionWindowTest, EveryFaultEndsInACompletionWindowThatSaysWhatIsMissingAndWhy) {
    using Answers = std::map<std::string, platform::ExpandResult>;
    // Gives the same problem to each entry of the file table, keyed by compressed name, which is
    // how fakeExpand looks up its answers.
    const auto everyFile = [](ExpandProblem problem) {
        Answers answers;
        for (const install::InstallationFile& file : install::installationFiles())
            answers[std::string(file.compressedName)] = {problem, ""};
        return answers;
    };
    // With no file installed, neither shortcut is made.
    const auto filesLines = [](const std::string& reason) {
        // The order counts, because the report is compared as a whole vector: the files as in the
        // table, then the program's shortcut, then the help's.
        std::vector<std::string> lines;
        for (const install::InstallationFile& file : install::installationFiles())
            lines.push_back(std::string(file.installedName) + ": " + reason + ".");
        lines.push_back(kProgramShortcutMissing);
        lines.emplace_back("Shortcut \"Vantrel Help\": vantrel.hlp was not installed.");
        return lines;
    };
    // Two rows below put host paths into expand's message. The report has to turn them into what
    // the user knows: the path of logos.sy_ in this folder becomes the bare name, and the
    // installed logow.sys becomes c:\Vantrel\logow.sys.
    const fs::path here = fs::current_path();
    // The host path as the report words it, on drive z: with backslashes: /tmp/x would become
    // z:\tmp\x.
    std::string programsFolder = "z:" + applications().string();
    std::replace(programsFolder.begin(), programsFolder.end(), '/', '\\');
    // One row of the table: the typed destination, expand's answers, the state of the disk
    // beforehand, and the report and Run Now offer that must follow.
    struct Fault {
        const char* what;
        const char* destination;
        // A file without an entry is not the same as one with an empty result. Rows with an empty
        // map and a usable folder expect the files to be installed, while the row that gives
        // logow.sy_ a default result expects "expand wrote no file".
        Answers answers;
        // May be empty, for a row that needs nothing on the disk; calling an empty std::function
        // would throw, so the loop tests it first.
        std::function<void()> arrange;
        std::vector<std::string> missing;
        // False in the rows where vantrel.exe is not installed. Missing shortcuts alone do not
        // withdraw the offer: with a Programs folder that is no folder, both shortcuts fail and
        // this is still true.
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
             // The row for a read-only destination uses the same DestinationRefused answer but
             // expects "cannot be written". Only the file on the disk differs, so it must exist
             // here without its write bit for the report to blame the file and not the folder. The
             // permissions come last, since they would hinder the writing.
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
        // Rows leave files where others need folders, such as a file named Vantrel on drive C or
        // one in place of the Programs folder. remove_all clears either kind, so no row depends on
        // the one before it.
        fs::remove_all(applications());
        fs::remove_all(driveC());
        fs::create_directories(driveC());
        // Replaces the whole map, so that no answer of the previous row survives.
        fakeExpand.answers = fault.answers;
        if (fault.arrange) fault.arrange();
        installTo(fault.destination);
        // An assertion and not an expectation, because runNowOffered and the caption checks
        // dereference the window.
        ASSERT_TRUE(forms().isOpen<message>());
        // Compares count, order and wording at once, so a surplus line fails as well as a missing
        // one.
        EXPECT_EQ(report().missing(), fault.missing);
        EXPECT_EQ(runNowOffered(), fault.runNow);
        EXPECT_EQ(forms().find<Form2>()->progress->caption(), "100% Done");
        if (fault.missing.empty())
            EXPECT_EQ(completionText(), kCompleted);
        else
            EXPECT_EQ(completionText().toStdString().find("sucessfully"), std::string::npos);
        // The report's list and the window's text are checked apart: a line may be recorded and
        // still not reach the user.
        for (const std::string& line : fault.missing)
            EXPECT_NE(completionText().toStdString().find(line), std::string::npos) << line;
        // The next row starts a new installer, so the windows of this one have to be gone first.
        endInstaller();
    }
}

TEST_F(CompletionWindowTest, TheCompletionWindowPutsTheListBetweenAPlainHeadAndWhatToDoNext) {
    fakeExpand.answers["readme.tx_"] = {ExpandProblem::CompressedFileMissing, ""};
    installTo("c:\\Vantrel");
    // The exact text pins the blank lines that set the list apart. The last sentence belongs to
    // the Run Now offer, which stands here because only readme.txt is missing.
    EXPECT_EQ(completionText(),
              "Setup was not completed.  These are missing:\n\n"
              "readme.txt: readme.tx_ is missing from the installation medium.\n\n"
              "Run Now starts the program that was installed.");
    const message* completion = forms().find<message>();
    // heightForWidth gives the height that the text needs when wrapped to the label's present
    // width; a label lower than that would cut off its last lines.
    EXPECT_GE(completion->Label1->height(),
              completion->Label1->heightForWidth(completion->Label1->width()))
        << "the list is not clipped";
    // QRect::bottom is the last row inside the rectangle: a label at y 10 with height 50 ends at
    // 59, so a button at 60 passes. Both values are relative to the parent, so they compare only
    // while label and button share one.
    EXPECT_LT(completion->Label1->geometry().bottom(), completion->Command1->y());
}

// A label shows its whole caption: every line within its width, all lines within its height.
void expectShownWhole(const platform::Label* label) {
    // Measures text(), what the label displays, and at the end compares it with caption(), what it
    // was given.
    const QFontMetrics metrics(label->font());
    for (const QString& line : label->text().split(u'\n'))
        EXPECT_LE(metrics.horizontalAdvance(line), label->contentsRect().width()) << line.toStdString();
    EXPECT_LE(metrics.size(0, label->text()).height(), label->contentsRect().height())
        << label->text().toStdString();
    // Wrapping may change only white space: "a b" broken into two lines still reads "ab" without
    // it. Any other difference means that characters were lost or elided.
    const QRegularExpression blanks(QStringLiteral("\\s"));
    EXPECT_EQ(label->text().remove(blanks).toStdString(), label->caption().remove(blanks).toStdString());
}

// Maps the control into the window's coordinates first, so it also serves for a control nested in
// another widget; mapTo requires the window to be an ancestor. Touching the window's edge counts
// as within.
void expectWithin(const QWidget* control, const QWidget* window) {
    const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());
    EXPECT_TRUE(window->rect().contains(place)) << control->objectName().toStdString();
}

// A path on its line: too wide for it, it keeps its start and its end around "…", and its tooltip
// shows it whole.
void expectElidedInTheMiddle(const platform::Label* label) {
    const QString whole = label->caption();
    const QString shown = label->text();
    // For "c:\abcdef\xyz" shown as "c:\ab…xyz" this is 5: the five characters before it must start
    // the whole path, and "xyz" after it must end it. An unshortened text gives -1 and a text
    // without its start gives 0, and the assertion refuses both.
    const qsizetype ellipsis = shown.indexOf(QChar(0x2026));
    ASSERT_GT(ellipsis, 0) << shown.toStdString();
    EXPECT_TRUE(whole.startsWith(shown.left(ellipsis))) << shown.toStdString();
    EXPECT_TRUE(whole.endsWith(shown.mid(ellipsis + 1))) << shown.toStdString();
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(shown), label->contentsRect().width());
    EXPECT_EQ(label->toolTip(), whole);
}

TEST_F(CompletionWindowTest, ALongDestinationKeepsTheInstallationWindowsSizeAndIsShownWholeInTheReport) {
    const QString destination =
        "c:\\R&D Programs\\Vantrel Boot Screen Utility For "
        "Windows_95_And_Every_Later_Version_Of_It_Too";
    // Goes step by step to the open window, so that its size is read and the Change handler is
    // connected before the clock lets the installation run.
    startAndChoose(destination);
    forms().find<Form1>()->Command1->click();
    Form2* installing = forms().find<Form2>();
    const QSize designed = platform::twipsSize(4455, 1605);
    EXPECT_EQ(installing->size(), designed);
    expectElidedInTheMiddle(installing->location);
    // Had the ampersand been doubled or dropped, the text would start with "c:\R&&D" or "c:\RD".
    EXPECT_TRUE(installing->location->text().startsWith("c:\\R&D")) << "\"&\" is shown as it is";
    int filesShown = 0;
    QObject::connect(installing->filename, &platform::Label::Change, [&] {
        ++filesShown;
        // Leaves out the caption of the shortcut step, which holds no path.
        if (installing->filename->caption().startsWith(destination))
            expectElidedInTheMiddle(installing->filename);
    });

    advance(2000);

    // Eight files and the shortcut step. The folder's parent does not exist, yet each file is
    // still announced.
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
TEST_F(CompletionWindowTest, TheCompletionWindowStaysWithinTheScreenWithItsButtons) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The folder's name recurs in the line of each of the eight files, so 1200 letters make a
    // report of over 9600 characters. The name has no spaces, so its lines can only be broken
    // inside the word.
    for (const int length : {40, 1200}) {
        SCOPED_TRACE(length);
        startAndChoose("c:\\No\\" + QString(length, u'v'));
        forms().find<Form1>()->Command1->click();
        advance(2000);
        message* completion = forms().find<message>();
        ASSERT_NE(completion, nullptr);
        // The frame geometry includes the title bar and borders that the window manager adds,
        // which also have to fit.
        EXPECT_LE(completion->frameGeometry().height(), screen.height());
        expectWithin(completion->Command1, completion);
        expectShownWhole(completion->Label1);
        // The scroll area exists only for the long report; a null pointer means that the label
        // stands in the window itself.
        EXPECT_EQ(completion->ReportArea != nullptr, length == 1200);
        if (completion->ReportArea) {
            QScrollBar* bar = completion->ReportArea->verticalScrollBar();
            // A maximum of 0 would mean that there is nothing to scroll to, although the report is
            // taller than the area.
            EXPECT_GT(bar->maximum(), 0);
            expectWithin(completion->ReportArea, completion);
            EXPECT_LT(completion->ReportArea->geometry().bottom(), completion->Command1->y());
            // Label and bar side by side fit into the area, so the bar covers no text.
            EXPECT_LE(completion->Label1->width() + bar->width(), completion->ReportArea->width());
        }
        endInstaller();
    }
}

}  // namespace
