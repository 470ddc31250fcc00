// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreensFixture.h"

#include <gmock/gmock.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <functional>

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// These three texts are compared whole, so their punctuation matters: the shutdown message has no
// full stop at its end, while the other two have one.
const QString kAlreadyDefault = QStringLiteral("The startup logo is already set to default.");
const QString kShutdownNotRestored =
    QStringLiteral("Vantrel cannot find the shutdown screen file: Try looking in the vantrel directory");
const QString kTurnOffNotRestored =
    QStringLiteral("Vantrel cannot locate the shutdown file: Try looking in the vantrel directory.");

// Tests of the three screen slots (startup, shutdown and turn-off) on a sandbox drive C: that is a
// plain folder. They act through the main window's buttons and menu entries, then check the files
// and the messages shown.
class ScreenSlotsTest : public ScreensFixture {
protected:
    // Writes the logo anew on each call, so it also brings back a selection that a test has
    // deleted. Picking a file enables the Change buttons again. The ASSERT returns only from this
    // helper, not from the calling test.
    void selectLogo() {
        selection = writeSelection("my logo.bmp", logoBitmap(kSelectedColour));
        chooseInDialog(text(selection));
        ASSERT_TRUE(changeButtonsEnabled());
    }
    // Expects exactly one message since the list was last cleared, so a test that provokes several
    // errors must clear it in between. For "76" the text has to start with "Run-time error '76':".
    // The path may stand anywhere in it, but its case must match.
    void expectRuntimeError(const char* number, const std::string& path) {
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("Run-time error '%1':").arg(number)))
            << messages()[0].toStdString();
        EXPECT_TRUE(messages()[0].contains(QString::fromStdString(path))) << messages()[0].toStdString();
    }
    fs::path selection;
};

TEST_F(ScreenSlotsTest, ChangeCopiesTheSelectionByteForByteAndDisablesOnlyItsOwnButton) {
    selectLogo();
    const std::string selected = readFile(selection);

    main->chshut->click();
    EXPECT_TRUE(holds(shutdownScreen(), selected));
    EXPECT_FALSE(main->chshut->isEnabled());
    EXPECT_TRUE(main->chstart->isEnabled());
    EXPECT_TRUE(main->choff->isEnabled());

    main->chstart->click();
    main->choff->click();
    EXPECT_TRUE(holds(startupScreen(), selected));
    EXPECT_TRUE(holds(turnOffScreen(), selected));
    EXPECT_FALSE(main->chstart->isEnabled());
    EXPECT_FALSE(main->choff->isEnabled());
    EXPECT_TRUE(main->animate->isEnabled());
    EXPECT_THAT(messages(), IsEmpty());
    // The folder's whole listing is compared, so any extra name fails the test, whatever a
    // temporary file might be called.
    EXPECT_EQ(namesIn(windowsFolder()), (std::vector<std::string>{"logos.sys", "logow.sys"}))
        << "no temporary file is left behind";

    // Picking a file again enables all three buttons, even though it is the one already copied to
    // every slot.
    chooseInDialog(text(selection));
    EXPECT_TRUE(changeButtonsEnabled());
}

TEST_F(ScreenSlotsTest, PathsAreTheDirectorySettingFollowedByTheFileName) {
    selectLogo();
    main->Label2->setCaption(QStringLiteral("c:\\windows"));  // no trailing backslash
    main->chshut->click();
    main->choff->click();
    // The setting and the name are joined as they stand: "c:\windows" and "logow.sys" give
    // c:\windowslogow.sys, a file in the root of C:. The real screen in the Windows folder must
    // therefore keep its colour.
    EXPECT_TRUE(holds(driveC() / "windowslogow.sys", readFile(selection)));
    EXPECT_TRUE(holds(driveC() / "windowslogos.sys", readFile(selection)));
    EXPECT_TRUE(holds(shutdownScreen(), logoBitmap(kShutdownColour)));

    main->Label4->setCaption(QStringLiteral("C:\\VANTREL\\"));  // the drive matches without case
    main->Command3->click();
    // Label2 still lacks its backslash, so Restore writes to the same odd name in the root. Only
    // the source folder comes from Label4.
    EXPECT_TRUE(holds(driveC() / "windowslogow.sys", logoBitmap(kReferenceShutdownColour)));
    EXPECT_THAT(messages(), IsEmpty());
}

// The startup screen lies in the root of drive C:, so a Windows directory that does not exist must
// not stop it from being changed.
TEST_F(ScreenSlotsTest, ChangeStartupIgnoresTheWindowsDirectorySetting) {
    selectLogo();
    main->Label2->setCaption(QStringLiteral("c:\\nowhere\\"));
    main->chstart->click();
    EXPECT_TRUE(holds(startupScreen(), readFile(selection)));
    EXPECT_THAT(messages(), IsEmpty());
}

// A failed copy is reported by the run-time error box; the old screen stays whole and the
// button stays enabled for another try.
TEST_F(ScreenSlotsTest, FailedChangeKeepsTheOldScreenAndTheButton) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        // A pointer to a member lets the table name a button without a window; the loop applies it
        // to `main`.
        QPushButton* vantrel::shell::Form1::*button;
        const char* number;
        // Empty stands for the selected file. Its path cannot be in the table, because the table
        // is built before selectLogo first sets `selection`.
        std::string reportedPath;
        fs::path keptScreen;
        QRgb keptColour;
    };
    const Case cases[] = {
        {"missing Windows directory", [this] { main->Label2->setCaption("c:\\nowhere\\"); },
         &vantrel::shell::Form1::chshut, "76", "c:\\nowhere\\logow.sys", shutdownScreen(),
         kShutdownColour},
        {"Windows directory setting naming a file",
         [this] { main->Label2->setCaption("c:\\windows\\logos.sys\\"); }, &vantrel::shell::Form1::choff,
         "76", "c:\\windows\\logos.sys\\logos.sys", turnOffScreen(), kTurnOffColour},
        {"selected file gone",
         [this] {
             // This slot needs an old screen to begin with, or there would be nothing to show that
             // the failed copy left it whole.
             writeFile(startupScreen(), logoBitmap(kStartupColour));
             fs::remove(selection);
         },
         &vantrel::shell::Form1::chstart, "53", "", startupScreen(), kStartupColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round needs its own selection: it enables the buttons whatever the last case did,
        // and gives the next case a file to copy.
        selectLogo();
        fakes.messageBoxes.texts.clear();
        c.arrange();
        QPushButton* button = main->*c.button;
        button->click();
        expectRuntimeError(c.number,
                           c.reportedPath.empty() ? shownPath(selection).toStdString() : c.reportedPath);
        EXPECT_TRUE(button->isEnabled());
        EXPECT_TRUE(holds(c.keptScreen, logoBitmap(c.keptColour)));
        // The setting goes back to a valid folder, so that a case fails only for the reason it
        // arranges itself.
        main->Label2->setCaption("c:\\windows\\");
        fakes.messageBoxes.texts.clear();
    }
}

TEST_F(ScreenSlotsTest, ChangeIntoAReadOnlyWindowsDirectoryIsPermissionDenied) {
    if (runningAsRoot()) GTEST_SKIP() << "permission bits do not stop root";
    selectLogo();
    // Without the write bit the folder can still be listed and entered, but no file can be created
    // or replaced in it. The bits are restored straight after the click, before any check, so that
    // a failed check does not leave a folder that cannot be cleaned up.
    fs::permissions(windowsFolder(), fs::perms::owner_read | fs::perms::owner_exec);
    main->chshut->click();
    fs::permissions(windowsFolder(), fs::perms::owner_all);
    expectRuntimeError("70", "c:\\windows\\logow.sys");
    EXPECT_TRUE(main->chshut->isEnabled());
    EXPECT_TRUE(holds(shutdownScreen(), logoBitmap(kShutdownColour)));
}

TEST_F(ScreenSlotsTest, RestoreStartupDeletesTheFileThenSaysItIsAlreadyDefault) {
    writeFile(startupScreen(), logoBitmap(kStartupColour));
    main->Command2->click();
    EXPECT_FALSE(fs::exists(startupScreen()));
    EXPECT_THAT(messages(), IsEmpty());

    main->Command2->click();
    // The menu entry takes the same path as the button, so the two attempts on the absent file
    // give the same message twice.
    main->startup->trigger();
    EXPECT_THAT(messages(), ElementsAre(kAlreadyDefault, kAlreadyDefault));
}

// Only a missing file is the default; one that is there and stays is a failure with its reason.
TEST_F(ScreenSlotsTest, RestoreStartupReportsAFileThatCannotBeDeleted) {
    // The folder stands where the startup file would be, and since it is not empty, rmdir would
    // refuse it too.
    fs::create_directories(startupScreen() / "inside");  // unlink refuses a folder, also for root
    main->startup->trigger();
    expectRuntimeError("75", "C:\\logo.sys");
    EXPECT_TRUE(fs::exists(startupScreen()));
}

// Only a startup file found absent on a drive C: that is there is the default: without the drive
// nothing is known of it, and restoring or viewing it says the path is not found.
TEST_F(ScreenSlotsTest, WithoutADriveCTheStartupScreenIsNeverTakenForTheDefault) {
    fs::remove_all(driveC());
    // Both ways to restore and the one way to view are tried, since each has to tell an absent
    // file from an absent drive.
    const std::function<void()> triggers[] = {
        [this] { main->Command2->click(); },
        [this] { main->startup->trigger(); },
        [this] { main->vstart->trigger(); },
    };
    for (const auto& trigger : triggers) {
        fakes.messageBoxes.texts.clear();
        trigger();
        expectRuntimeError("76", "C:\\logo.sys");
    }
    // A restore that created missing folders on its way would bring the drive back as an empty
    // one, and the next attempt would then take the screen for the default.
    EXPECT_FALSE(fs::exists(driveC())) << "nothing made the drive";
}

TEST_F(ScreenSlotsTest, RestoreStartupInAReadOnlyRootIsPermissionDenied) {
    if (runningAsRoot()) GTEST_SKIP() << "permission bits do not stop root";
    writeFile(startupScreen(), logoBitmap(kStartupColour));
    // Deleting a file needs write permission on its folder, not on the file, so it is the drive's
    // root that is made read-only here.
    fs::permissions(driveC(), fs::perms::owner_read | fs::perms::owner_exec);
    main->Command2->click();
    fs::permissions(driveC(), fs::perms::owner_all);
    expectRuntimeError("70", "C:\\logo.sys");
    EXPECT_TRUE(fs::exists(startupScreen()));
}

// As the read-only attribute does on Windows 95; for root a file without any write bit counts.
TEST_F(ScreenSlotsTest, ReadOnlyScreensAreNeitherChangedNorRestoredNorDeleted) {
    selectLogo();
    writeFile(startupScreen(), logoBitmap(kStartupColour));
    // On Linux the folder's permissions decide whether a file may be replaced or deleted, and
    // these folders stay writable. The clicks below are refused only if the program looks at the
    // file's own write bits, which is why this test runs for root as well.
    for (const fs::path& screen : {startupScreen(), shutdownScreen(), turnOffScreen()})
        fs::permissions(screen, fs::perms(0444));
    const auto clicked = [this](QPushButton* button, const char* path) {
        fakes.messageBoxes.texts.clear();
        button->click();
        expectRuntimeError("70", path);
        EXPECT_TRUE(button->isEnabled());
    };
    clicked(main->chstart, "c:\\logo.sys");
    clicked(main->chshut, "c:\\windows\\logow.sys");
    // Restore names the drive with a capital C and Change with a small one. The check on the path
    // is case-sensitive, so the two spellings must stay as they are.
    clicked(main->Command2, "C:\\logo.sys");
    fakes.messageBoxes.texts.clear();
    main->Command3->click();
    // Restoring the shutdown screen reports its own fixed message for a failure, not a run-time
    // error with a number.
    EXPECT_THAT(messages(), ElementsAre(kShutdownNotRestored));
    EXPECT_TRUE(holds(startupScreen(), logoBitmap(kStartupColour)));
    EXPECT_TRUE(holds(shutdownScreen(), logoBitmap(kShutdownColour)));
    EXPECT_TRUE(holds(turnOffScreen(), logoBitmap(kTurnOffColour)));
}

TEST_F(ScreenSlotsTest, RestoreShutdownAndTurnOffCopyTheReferenceCopiesBack) {
    struct Case {
        std::function<void(vantrel::shell::Form1&)> trigger;
        fs::path screen;
        QRgb reference;
    };
    const Case cases[] = {
        {[](vantrel::shell::Form1& w) { w.Command3->click(); }, shutdownScreen(),
         kReferenceShutdownColour},
        {[](vantrel::shell::Form1& w) { w.shutdown->trigger(); }, shutdownScreen(),
         kReferenceShutdownColour},
        {[](vantrel::shell::Form1& w) { w.Command5->click(); }, turnOffScreen(), kReferenceTurnOffColour},
        {[](vantrel::shell::Form1& w) { w.turnoff->trigger(); }, turnOffScreen(), kReferenceTurnOffColour},
    };
    for (const Case& c : cases) {
        // Two cases share each screen. Spoiling the file first makes every case prove its own
        // copy; otherwise the second would pass on the result of the first.
        writeFile(c.screen, "changed");
        c.trigger(*main);
        EXPECT_TRUE(holds(c.screen, logoBitmap(c.reference))) << c.screen;
    }
    fs::remove(shutdownScreen());
    main->Command3->click();  // a missing screen file is simply made
    EXPECT_TRUE(holds(shutdownScreen(), logoBitmap(kReferenceShutdownColour)));
    EXPECT_THAT(messages(), IsEmpty());
}

TEST_F(ScreenSlotsTest, FailedRestoreShowsTheSlotsMessageAndKeepsTheScreen) {
    struct Case {
        const char* what;
        const char* windows;
        const char* program;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"no reference copies", "c:\\windows\\", "c:\\vantrel\\",
         [this] {
             fs::remove(programFolder() / "logow.sys");
             fs::remove(programFolder() / "logos.sys");
         }},
        {"missing program directory", "c:\\windows\\", "c:\\nowhere\\", [] {}},
        {"both settings without their backslash", "c:\\windows", "c:\\vantrel", [] {}},
        {"Windows directory setting naming a file", "c:\\windows\\logow.sys\\", "c:\\vantrel\\", [] {}},
        {"missing Windows directory", "d:\\windows\\", "c:\\vantrel\\", [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case deletes the reference copies, so they are written again before each case.
        // The later ones then fail because of their settings alone: "c:\vantrel" without its
        // backslash, for example, leads to c:\vantrellogow.sys, which does not exist.
        writeFile(programFolder() / "logow.sys", logoBitmap(kReferenceShutdownColour));
        writeFile(programFolder() / "logos.sys", logoBitmap(kReferenceTurnOffColour));
        c.arrange();
        main->Label2->setCaption(c.windows);
        main->Label4->setCaption(c.program);
        fakes.messageBoxes.texts.clear();
        main->Command3->click();
        main->turnoff->trigger();
        // One slot is restored by its button and the other by its menu entry, and the messages
        // must come in that order.
        EXPECT_THAT(messages(), ElementsAre(kShutdownNotRestored, kTurnOffNotRestored));
        EXPECT_TRUE(holds(shutdownScreen(), logoBitmap(kShutdownColour)));
        EXPECT_TRUE(holds(turnOffScreen(), logoBitmap(kTurnOffColour)));
    }
}

TEST_F(ScreenSlotsTest, RestoreAllRunsEveryStepAndSaysNothing) {
    writeFile(startupScreen(), logoBitmap(kStartupColour));
    main->Restoreall->trigger();
    EXPECT_FALSE(fs::exists(startupScreen()));
    EXPECT_TRUE(holds(shutdownScreen(), logoBitmap(kReferenceShutdownColour)));
    EXPECT_TRUE(holds(turnOffScreen(), logoBitmap(kReferenceTurnOffColour)));

    // No startup file and no shutdown reference: the turn-off screen is still restored.
    fs::remove(programFolder() / "logow.sys");
    // "mine" differs from both the original and the reference bitmap, so it shows whether a step
    // left the file alone or wrote to it.
    writeFile(shutdownScreen(), "mine");
    writeFile(turnOffScreen(), "mine");
    main->Restoreall->trigger();
    EXPECT_TRUE(holds(shutdownScreen(), "mine"));
    EXPECT_TRUE(holds(turnOffScreen(), logoBitmap(kReferenceTurnOffColour)));
    // Used one by one, the same steps would report the absent startup file and the missing
    // reference copy. Restore All passes over both in silence and goes on.
    EXPECT_THAT(messages(), IsEmpty());
}

TEST_F(ScreenSlotsTest, OpeningTheRestoreSubmenuRestoresNothing) {
    writeFile(startupScreen(), logoBitmap(kStartupColour));
    main->File->popup(main->mapToGlobal(QPoint(10, 10)));
    main->Restore->popup(main->mapToGlobal(QPoint(40, 40)));
    QCoreApplication::processEvents();
    // Without this check the test would also pass if the submenu had never opened.
    EXPECT_TRUE(main->Restore->isVisible());
    main->Restore->hide();
    main->File->hide();
    EXPECT_TRUE(fs::exists(startupScreen()));
    EXPECT_TRUE(holds(shutdownScreen(), logoBitmap(kShutdownColour)));
    EXPECT_THAT(messages(), IsEmpty());
}

}  // namespace
