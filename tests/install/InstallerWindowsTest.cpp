// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnnouncedControls.h"
#include "DiskImages.h"
#include "InstallerFixture.h"

#include "install/Form1.h"
#include "install/Form2.h"
#include "install/Form3.h"
#include "install/Form4.h"
#include "install/message.h"
#include "install/message2.h"
#include "platform/forms/MessageBoxWindow.h"
#include "platform/forms/Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>
#include <gmock/gmock.h>

#include <functional>
#include <memory>

using install::Form1;
using install::Form2;
using install::Form3;
using install::Form4;
using install::message;
using install::message2;

namespace {

// Runs the installer's windows against fakes for the clock, the expand command, the launcher, the
// message boxes and the beeper, and checks which windows are open after a tick, a click or a
// close. The tests share one registry, platform::forms(): loading Form3 brings up Form4, the tick
// at 100 swaps that for Form1, Form1's Next opens Form2, and later ticks lead to message. Many
// tests reach their window through the fixture's startAndChoose or installTo and then work its
// controls directly. Deletion of closed windows is deferred, so processDeferredDeletes has to run
// before a test starts the installer a second time.
platform::Forms& forms() { return platform::forms(); }

class InstallerWindowsTest : public InstallerFixture {
protected:
    // Hands the key to the window itself, so the result does not depend on which child has the
    // focus or on the window being active. sendEvent is synchronous: the handler has finished when
    // this returns.
    static void pressEnter(QWidget* target) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
    }
};

TEST_F(InstallerWindowsTest, TheNoticeShowsUntilTheFirstTickDrawsTheBackdropAndOpensTheDestinationWindow) {
    Form3* backdrop = forms().load<Form3>();
    EXPECT_FALSE(backdrop->isVisible()) << "hidden until it has been drawn";
    EXPECT_EQ(backdrop->geometry(), QRect(QPoint(0, 0), QGuiApplication::primaryScreen()->size()));
    EXPECT_TRUE(forms().find<Form4>()->isVisible());
    EXPECT_EQ(forms().find<Form4>()->Label1->caption(), "Setup Is Initializing...");

    // 99 and then 1 bracket the tick at 100: a timer set shorter fails the first pair of checks, a
    // longer one the second.
    advance(99);
    EXPECT_TRUE(forms().isOpen<Form4>());
    EXPECT_FALSE(forms().isOpen<Form1>());
    advance(1);
    EXPECT_FALSE(forms().isOpen<Form4>()) << "closed in the step that shows the destination window";
    ASSERT_TRUE(forms().isOpen<Form1>());
    EXPECT_TRUE(forms().find<Form1>()->isVisible());
    EXPECT_TRUE(backdrop->isVisible());
    EXPECT_EQ(fakes.clock.activeTimers(), 0) << "the backdrop's timer ticks once";

    // The backdrop is read from its stored image rather than from the screen, so nothing lying
    // over it can disturb the pixels.
    const QImage& image = backdrop->persistentImage();
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 255)) << "the first band is pure blue";
    EXPECT_LE(qBlue(image.pixel(0, image.height() - 1)), 1) << "the last band is black";
    // Going down the rightmost column, blue may stay level within a band or fall, but must not
    // rise. ASSERT stops at the first bad row instead of reporting hundreds of them.
    for (int y = 1; y < image.height(); ++y)
        ASSERT_LE(qBlue(image.pixel(image.width() - 1, y)), qBlue(image.pixel(image.width() - 1, y - 1)))
            << y;
}

TEST_F(InstallerWindowsTest, TheTitleIsShadowedInTheDesignsFontAndTheDestinationWindowProposesCVantrel) {
    startAndChoose("c:\\Vantrel");
    const Form3* backdrop = forms().find<Form3>();
    for (const platform::Label* label : {backdrop->Label1, backdrop->Label2}) {
        EXPECT_EQ(label->caption(), "Vantrel 3.1.32 Setup");
        EXPECT_EQ(label->font().family(), "Liberation Serif");
        EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 27.75);
        EXPECT_TRUE(label->font().bold() && label->font().italic() && label->font().underline());
    }
    EXPECT_EQ(backdrop->Label1->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(backdrop->Label2->palette().color(QPalette::WindowText), QColor(0x80, 0x80, 0x80));
    // Qt paints sibling widgets in the order of the parent's child list, later ones on top, so a
    // higher index means nearer to the viewer.
    const QObjectList& stacking = backdrop->client()->children();
    EXPECT_GT(stacking.indexOf(backdrop->Label1), stacking.indexOf(backdrop->Label2))
        << "the white title lies over its grey shadow";

    const Form1* destination = forms().find<Form1>();
    EXPECT_EQ(destination->windowTitle(), "Vantrel 32 Setup");
    EXPECT_EQ(destination->Frame1->title(), "Destination   C:\\Vantrel (recommended)");
    EXPECT_EQ(destination->Command1->text(), "Next >>");
    EXPECT_EQ(destination->Command2->text(), "Abort Installation");
}

TEST_F(InstallerWindowsTest, NextMakesOneDirectoryAndAlwaysAppendsABackslash) {
    // The folder differs in letter case from the "c:\existing" typed below, and its file shows at
    // the end that choosing an existing folder leaves the contents alone.
    writeFile(driveC() / "Existing/keep.txt", "kept");
    struct Case {
        const char* typed;
        const char* destination;
        // A nullptr skips the check for a new folder; what must not have been made is checked
        // after the loop.
        const char* madeFolder;  // below drive C:, or nullptr
    };
    // The backslash is added without looking at what is there: "c:\Trailing\" becomes
    // "c:\Trailing\\", though the folder made is still Trailing. For "c:\No\Parent" the parent is
    // missing, and since a single level is made, nothing appears on the drive, yet the
    // installation window still opens.
    for (const Case c : {Case{"c:\\Vantrel", "c:\\Vantrel\\", "Vantrel"},
                         Case{"c:\\Trailing\\", "c:\\Trailing\\\\", "Trailing"}, Case{"", "\\", nullptr},
                         Case{"c:\\existing", "c:\\existing\\", nullptr},
                         Case{"c:\\No\\Parent", "c:\\No\\Parent\\", nullptr}}) {
        startAndChoose(c.typed);
        forms().find<Form1>()->Command1->click();
        platform::testing::processDeferredDeletes();
        EXPECT_FALSE(forms().isOpen<Form1>()) << c.typed;
        ASSERT_TRUE(forms().isOpen<Form2>()) << c.typed << ": the installation goes on whatever happened";
        EXPECT_EQ(forms().find<Form2>()->location->caption(), c.destination);
        if (c.madeFolder) {
            EXPECT_TRUE(std::filesystem::is_directory(driveC() / c.madeFolder)) << c.typed;
        }
        // Each row is a complete run of the installer, so its windows have to be gone before
        // startAndChoose loads them again.
        forms().end();
        platform::testing::processDeferredDeletes();
    }
    EXPECT_FALSE(std::filesystem::exists(driveC() / "No"));
    EXPECT_EQ(readFile(driveC() / "Existing/keep.txt"), "kept");
}

TEST_F(InstallerWindowsTest, ADestinationOnADiskImageIsRefusedAndSaysWhy) {
    const std::filesystem::path image = home() / "win95.img";
    test_images::makeBareVolume(image, 16, 40960);
    std::filesystem::create_directories(home() / "data/vantrel/dosdevices");
    // Drive C: is whatever the "c:" link in dosdevices points to; here that is an image file
    // instead of a folder.
    std::filesystem::create_symlink(image, home() / "data/vantrel/dosdevices/c:");
    // A path without a drive letter is taken to be on drive C: and so gets the same refusal.
    for (const char* typed : {"c:\\Vantrel", "\\Vantrel"}) {
        // Emptied on each pass, so that the count of one below belongs to this destination alone.
        fakes.messageBoxes.texts.clear();
        startAndChoose(QString::fromLatin1(typed));
        forms().find<Form1>()->Command1->click();
        // The destination window stays open after the refusal, which lets the user type another
        // destination without starting again.
        EXPECT_TRUE(forms().isOpen<Form1>()) << typed;
        EXPECT_FALSE(forms().isOpen<Form2>()) << typed;
        ASSERT_EQ(fakes.messageBoxes.texts.size(), 1u) << typed;
        // The message names the image by its resolved path, not by the dosdevices link, hence
        // canonical() on this side too.
        EXPECT_EQ(fakes.messageBoxes.texts.front(),
                  QStringLiteral("Drive C: is the disk image %1. Vantrel 32 can only be installed onto a "
                                 "drive that is a folder: choose a destination on another drive, or "
                                 "link drive C: to a folder first.")
                      .arg(QString::fromStdString(std::filesystem::canonical(image).string())));
        forms().end();
        platform::testing::processDeferredDeletes();
    }
    // mtools reads the root directory out of the image file itself, with no mount, so a folder
    // made there before the refusal would show up here.
    EXPECT_EQ(test_images::mtools(image, 0, {"mdir", "-b", "::"}), "");
}

TEST_F(InstallerWindowsTest, AbortLeavesTheDestinationWindowUsableAndOkEndsTheInstaller) {
    startAndChoose("c:\\Vantrel");
    forms().find<Form1>()->Command2->click();
    ASSERT_TRUE(forms().isOpen<message2>());
    // The notice does not block the destination window, which stays visible under it and can be
    // used again.
    EXPECT_TRUE(forms().find<Form1>()->isVisible());

    // Closing the notice takes back the abort: just the notice goes, and the backdrop and the
    // destination window remain.
    forms().find<message2>()->close();  // its close box
    platform::testing::processDeferredDeletes();
    EXPECT_FALSE(forms().isOpen<message2>());
    EXPECT_TRUE(forms().isOpen<Form1>() && forms().isOpen<Form3>());

    forms().find<Form1>()->Command2->click();
    pressEnter(forms().find<message2>());  // Enter is OK
    platform::testing::processDeferredDeletes();
    EXPECT_TRUE(forms().openNames().empty());
    EXPECT_TRUE(std::filesystem::is_empty(driveC())) << "nothing was made";
}

TEST_F(InstallerWindowsTest, NextStillStartsTheInstallationWhileTheAbortNoticeIsOpen) {
    startAndChoose("c:\\Vantrel");
    forms().find<Form1>()->Command2->click();
    forms().find<Form1>()->Command1->click();
    // Long enough for the installation's ticks to run to the completion window.
    advance(2000);
    EXPECT_TRUE(forms().isOpen<message>());
    // One expand call for each of the eight files: the open notice neither stops the installation
    // nor makes it skip a file.
    EXPECT_EQ(fakeExpand.calls.size(), 8u);
}

// Nothing is left to do once the installation has run: the close box ends the installer as
// Finish does, rather than leave the backdrop and the installation window with no way out.
TEST_F(InstallerWindowsTest, FinishAndTheCloseBoxOfTheCompletionWindowEndTheInstaller) {
    installTo("c:\\Vantrel");
    ASSERT_TRUE(forms().isOpen<message>());
    EXPECT_EQ(fakes.beeper.count, 1);
    forms().find<message>()->Command1->click();
    // Checked before the deferred deletes run: the windows leave the registry during the click,
    // not at some later turn of the event loop.
    EXPECT_TRUE(forms().openNames().empty());
    // Clears away the first run's windows before installTo loads a second set.
    platform::testing::processDeferredDeletes();

    installTo("c:\\Vantrel");
    // The event is sent straight to the window, so its own handling of a close is what ends the
    // installer here.
    QCloseEvent closeBox;
    QApplication::sendEvent(forms().find<message>(), &closeBox);
    EXPECT_TRUE(forms().openNames().empty());
    // Neither way out may start the installed program; that is left to Command2.
    EXPECT_TRUE(fakes.launcher.programs.empty());
}

// The design's width cuts the caption in the window manager's bold font; the window widens for
// it, and its text and buttons keep their places to its right edge.
TEST_F(InstallerWindowsTest, TheCompletionWindowIsWideEnoughForItsCaption) {
    installTo("c:\\Vantrel");
    const message* completion = forms().find<message>();
    ASSERT_NE(completion, nullptr);
    EXPECT_GE(completion->width(), platform::titleBarWidth(completion->windowTitle(), *completion));
    const int rightEdge = completion->client()->width();
    // QRect::right() is x + width - 1, hence the extra 1. In a client area 160 wide, a button at x
    // 100 and 50 wide has right() 149, and its gap is 160 - 149 - 1 = 10.
    EXPECT_EQ(rightEdge - completion->Command1->geometry().right() - 1, platform::toPixels(60));
    EXPECT_EQ(rightEdge - completion->Label1->geometry().right() - 1, platform::toPixels(60));
    // Both buttons move with the right edge, and must still not overlap.
    EXPECT_LT(completion->Command2->geometry().right(), completion->Command1->x());
}

// The abort notice's design cuts its caption as the completion window's did: it widens the same
// way, its text and OK kept where they were from its right edge.
TEST_F(InstallerWindowsTest, TheAbortNoticeIsWideEnoughForItsCaption) {
    startAndChoose("c:\\Vantrel");
    forms().find<Form1>()->Command2->click();
    const message2* notice = forms().find<message2>();
    ASSERT_NE(notice, nullptr);
    EXPECT_GE(notice->width(), platform::titleBarWidth(notice->windowTitle(), *notice));
    const int rightEdge = notice->client()->width();
    EXPECT_EQ(rightEdge - notice->Command1->geometry().right() - 1, platform::toPixels(30));
    EXPECT_EQ(rightEdge - notice->Label1->geometry().right() - 1, platform::toPixels(150));
    // The label's left edge keeps its place while its right edge follows the window's, so the
    // label itself takes up the added width.
    EXPECT_EQ(notice->Label1->x(), platform::toPixels(120));
}

// A screen reader says what each control does; the pictures say what they show.
TEST_F(InstallerWindowsTest, EveryControlIsAnnouncedByWhatItDoes) {
    using ::testing::Contains;
    using Role = QAccessible::Role;
    // `named` lists controls that must be among those announced; an empty list leaves just the
    // general check on names.
    struct Case {
        const char* window;
        std::function<platform::Form*()> make;
        std::vector<AnnouncedControl> named;
    };
    const Case cases[] = {
        {"Form3", [] { return new Form3; }, {}},
        {"Form4", [] { return new Form4; }, {{Role::Graphic, "Setup icon"}}},
        {"Form1",
         [] { return new Form1; },
         {{Role::Graphic, "Vantrel 32 box and disks"},
          {Role::EditableText, "Destination   C:\\Vantrel (recommended)"}}},
        {"Form2", [] { return new Form2; }, {}},
        {"message", [] { return new message; }, {}},
        {"message2", [] { return new message2; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        // Made directly instead of through forms(), so no other window or timer of the installer's
        // sequence is needed, and each window is destroyed before the next is made.
        const std::unique_ptr<platform::Form> window(c.make());
        const std::vector<AnnouncedControl> controls = announcedControls(*window);
        // A caption of "..." tells a listener nothing, so it counts as having no name.
        for (const AnnouncedControl& control : controls)
            EXPECT_TRUE(!control.name.isEmpty() && control.name != "...") << control;
        for (const AnnouncedControl& named : c.named) EXPECT_THAT(controls, Contains(named));
    }
}

TEST_F(InstallerWindowsTest, RunNowStartsTheProgramOfTheDestinationChosenAtNextAndEnds) {
    installTo("C:\\Elsewhere");
    forms().find<message>()->Command2->click();
    EXPECT_TRUE(forms().openNames().empty());
    ASSERT_EQ(fakes.launcher.programs.size(), 1u);
    // The launcher is given the host path below driveC(), not the "C:\Elsewhere" that was typed. A
    // folder other than the recommended one shows that the choice is really carried through to the
    // last window.
    EXPECT_EQ(fakes.launcher.programs[0].program.toStdString(),
              (driveC() / "Elsewhere/vantrel.exe").string());
    EXPECT_TRUE(fakes.launcher.programs[0].arguments.isEmpty());
    EXPECT_EQ(fakes.launcher.programs[0].style, platform::WindowStyle::NormalWithFocus);
}

// Without a control box the window manager's close request (Alt+F4) is ignored.
TEST_F(InstallerWindowsTest, TheNoticeDestinationAndInstallationWindowsIgnoreACloseRequest) {
    forms().load<Form3>();
    forms().find<Form4>()->close();
    // Gives a wrongly accepted close the chance to take effect; without this the check that
    // follows could pass too early.
    platform::testing::processDeferredDeletes();
    EXPECT_TRUE(forms().isOpen<Form4>());

    advance(100);
    forms().find<Form1>()->close();
    platform::testing::processDeferredDeletes();
    ASSERT_TRUE(forms().isOpen<Form1>());
    EXPECT_TRUE(forms().find<Form1>()->isVisible());

    forms().find<Form1>()->Command1->click();
    forms().find<Form2>()->close();
    platform::testing::processDeferredDeletes();
    ASSERT_TRUE(forms().isOpen<Form2>());
    // The installation's timer has to survive the ignored close, or the completion window would
    // not appear.
    advance(2000);
    EXPECT_TRUE(forms().isOpen<message>()) << "the installation ran";
}

// Alt+N and Alt+A name no access key of the window: the destination keeps its text.
TEST_F(InstallerWindowsTest, AnAltLetterThatIsNoAccessKeyTypesNothingIntoTheDestination) {
    startAndChoose("c:\\Vantrel");
    Form1* destination = forms().find<Form1>();
    // A widget receives the keyboard focus only in the active window, so the window is activated
    // before setFocus.
    QApplication::setActiveWindow(destination);
    destination->Location->setFocus();
    for (const Qt::Key key : {Qt::Key_N, Qt::Key_A})
        QTest::keyClick(destination->Location, key, Qt::AltModifier);
    EXPECT_EQ(destination->Location->text(), "c:\\Vantrel");
    // A plain letter must still arrive: this shows that the text above was unchanged because Alt
    // was held, not because the keys were lost. End puts the cursor behind the text, so that "x"
    // is appended.
    QTest::keyClick(destination->Location, Qt::Key_End);
    QTest::keyClick(destination->Location, Qt::Key_X);
    EXPECT_EQ(destination->Location->text(), "c:\\Vantrelx");
}

TEST_F(InstallerWindowsTest, ClosingTheBackdropEndsTheInstallerAtAnyTime) {
    // Closed before the first tick, with the notice still open and the backdrop's timer pending;
    // the second half does the same after a finished installation.
    forms().load<Form3>()->close();
    EXPECT_TRUE(forms().openNames().empty());
    platform::testing::processDeferredDeletes();

    installTo("c:\\Vantrel");
    forms().find<Form3>()->close();
    EXPECT_TRUE(forms().openNames().empty());
}

}  // namespace
