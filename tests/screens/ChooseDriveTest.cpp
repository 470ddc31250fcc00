// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreensFixture.h"

#include "platform/files/DosPath.h"
#include "platform/drives/DriveLinks.h"
#include "platform/settings/SettingsStore.h"
#include "platform/forms/Twips.h"
#include "vantrel/shell/ChooseDrive.h"
#include "vantrel/state/MainSettings.h"

#include <QApplication>
#include <QTest>

namespace fs = std::filesystem;
using vantrel::shell::ChooseDrive;

namespace {

// Choose Drive C: over the main window; C: is the sandbox folder with c:\vantrel\ in it.
class ChooseDriveTest : public ScreensFixture {
protected:
    ChooseDrive* openWindow() {
        main->drivec->trigger();
        auto* window = platform::forms().find<ChooseDrive>();
        QApplication::setActiveWindow(window);
        return window;
    }

    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    std::string storedProgramDirectory() const {
        using namespace vantrel::state::settings;
        return platform::SettingsStore::forUser().read(kApplication, kSection, kProgramDirectoryRead,
                                                       "<absent>");
    }
};

TEST_F(ChooseDriveTest, TheKeyboardAloneReachesTheFieldAfterThePickerAndEscapeCancels) {
    ChooseDrive* window = openWindow();
    fakes.fileDialogs.answers.emplace_back(std::nullopt);
    key(Qt::Key_I, Qt::AltModifier);
    ASSERT_EQ(fakes.fileDialogs.requests.size(), 1u);
    ASSERT_EQ(QApplication::focusWidget(), window->Browse);

    key(Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), window->Location);
    EXPECT_TRUE(window->Location->text().isEmpty());  // the access key types nothing
    QTest::keyClicks(window->Location, text(home()));
    key(Qt::Key_Escape);
    platform::testing::processDeferredDeletes();
    EXPECT_FALSE(platform::forms().isOpen<ChooseDrive>());
    EXPECT_EQ(fs::canonical(platform::driveFolder('c')), fs::canonical(driveC()));
}

// The note sits in the frame with what was found, so no empty band is left above the buttons
// when there is none, and a long one is shown whole when there is.
TEST_F(ChooseDriveTest, TheButtonsFollowTheFrameAndTheNoteFitsInIt) {
    ChooseDrive* window = openWindow();
    EXPECT_LE(window->OK->y() - window->Frame1->geometry().bottom(), platform::toPixels(150));
    EXPECT_EQ(window->Note->parentWidget(), window->Frame1);

    const fs::path deep = home() / std::string(60, 'n') / std::string(60, 'o');
    fs::create_directories(deep);
    window->Location->setText(text(deep));
    ASSERT_FALSE(window->Note->caption().isEmpty());
    EXPECT_LE(window->Note->heightForAllLines(window->Note->caption()), window->Note->height())
        << window->Note->caption().toStdString();
    EXPECT_LE(window->Note->geometry().bottom(), window->Frame1->contentsRect().bottom());
}

// A drive without the program directory keeps Vantrel's own files on the folder that was C:,
// linked as a letter of its own, as for an image; one that has it (in any case) uses its own.
TEST_F(ChooseDriveTest, MovingCToAnotherFolderKeepsTheProgramDirectoryWhereItIs) {
    struct Case {
        const char* programFolder;  // on the new drive, or none
        const char* directory;      // the program directory afterwards
        bool oldDriveLinked;
    };
    for (const Case& c : {Case{nullptr, "d:\\vantrel\\", true}, Case{"VANTREL", "c:\\vantrel\\", false}}) {
        SCOPED_TRACE(c.programFolder ? c.programFolder : "none");
        const fs::path drive = home() / (c.programFolder ? "with" : "without");
        fs::create_directories(drive / "windows");
        if (c.programFolder) fs::create_directories(drive / c.programFolder);
        ChooseDrive* window = openWindow();
        window->Location->setText(text(drive));
        EXPECT_EQ(window->Note->caption().isEmpty(), !c.oldDriveLinked);
        window->OK->click();
        platform::testing::processDeferredDeletes();

        EXPECT_EQ(fs::canonical(platform::driveFolder('c')), fs::canonical(drive));
        EXPECT_EQ(main->programDirectory(), c.directory);
        EXPECT_EQ(fs::exists(fs::symlink_status(platform::driveMapping('d'))), c.oldDriveLinked);
        EXPECT_TRUE(messages().empty());
        if (!c.oldDriveLinked) continue;
        EXPECT_EQ(storedProgramDirectory(), c.directory);
        EXPECT_EQ(fs::canonical(platform::driveFolder('d')), fs::canonical(driveC()));
        main->Command3->click();  // the reference copy comes from the old drive
        EXPECT_TRUE(holds(drive / "windows" / "logow.sys", logoBitmap(kReferenceShutdownColour)));
        EXPECT_TRUE(messages().empty());
        // Back to the sandbox for the next case: its program directory is d:\vantrel\ now.
        platform::linkDrive('c', driveC());
        fs::remove(platform::driveMapping('d'));
        main->setProgramDirectory(QStringLiteral("c:\\vantrel\\"));
    }
}

// What drive C: is now: its folder, or, for a link whose folder or image has gone, what it
// leads to (never the link itself).
TEST_F(ChooseDriveTest, TheWindowNamesTheFolderOrTheMissingTargetThatCIs) {
    struct Case {
        const char* what;
        fs::path target;  // linked as drive C:
        std::string shown;
    };
    const Case cases[] = {
        {"the sandbox folder", driveC(), "the folder " + fs::canonical(driveC()).string()},
        {"a folder that has gone", home() / "gone",
         "drive C: is linked to " + (home() / "gone").string() + ", which is not there"},
        {"an image that has gone", home() / "win95.img",
         "the disk image " + (home() / "win95.img").string() + " of drive C: is not there"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::linkDrive('c', c.target);
        ChooseDrive* window = openWindow();
        EXPECT_EQ(window->Current->caption().toStdString(), c.shown);
        window->Cancel->click();
        platform::testing::processDeferredDeletes();
    }
}

// The image dialog opens on the path typed so far; with none, where the dialog was last.
TEST_F(ChooseDriveTest, TheImageDialogOpensOnThePathTyped) {
    ChooseDrive* window = openWindow();
    for (const QString& typed : {text(home() / "images" / "win95.img"), text(home()), QString()}) {
        window->Location->setText(typed);
        fakes.fileDialogs.answers.emplace_back(std::nullopt);
        window->Browse->click();
        ASSERT_FALSE(fakes.fileDialogs.requests.empty());
        EXPECT_EQ(fakes.fileDialogs.requests.back().fileName, typed);
        EXPECT_EQ(fakes.fileDialogs.requests.back().title, "Disk Image for Drive C:");
        EXPECT_EQ(window->Location->text(), typed) << "a cancel keeps what was typed";
    }
}

// Without a free letter for the old folder, the note says so before OK, and OK links nothing.
TEST_F(ChooseDriveTest, WithoutAFreeLetterTheNoteSaysWhyOKIsRefused) {
    for (char letter = 'd'; letter <= 'y'; ++letter) platform::linkDrive(letter, home());
    const fs::path drive = home() / "other";
    fs::create_directories(drive);
    ChooseDrive* window = openWindow();
    window->Location->setText(text(drive));
    EXPECT_TRUE(window->Note->caption().contains("no drive letter from D: to Y: is free"))
        << window->Note->caption().toStdString();
    window->OK->click();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(messages()[0].contains("no drive letter is free")) << messages()[0].toStdString();
    EXPECT_EQ(fs::canonical(platform::driveFolder('c')), fs::canonical(driveC()));
    EXPECT_EQ(main->programDirectory(), "c:\\vantrel\\");
}

}  // namespace
