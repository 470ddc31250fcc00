// SPDX-License-Identifier: GPL-3.0-or-later
// The View menu's Boot Preview entry: enabled for a disk image only, with a tip that says why.
#include "BootDisks.h"
#include "ProgramFixture.h"

#include "platform/drives/DriveLinks.h"
#include "platform/settings/SettingsStore.h"
#include "vantrel/Windows.h"
#include "vantrel/shell/Form1.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QToolTip>

#include <functional>
#include <vector>

namespace fs = std::filesystem;
using vantrel::shell::Form1;

namespace {

constexpr int kGenerousWaitMs = 120000;  // a deadline for a fault, never for a loaded machine

class ViewEntryTest : public ProgramFixture {
protected:
    ViewEntryTest() {
        vantrel::registerWindows(platform::forms());
        platform::SettingsStore::forUser().write("Zephalon Software", "Vantrel 3 by Kestrand", "first",
                                                 "false");
    }

    fs::path bootDiskAsDriveC() {
        fs::path image = home() / "win95.img";
        test_images::makeColourBootDisk(image);
        platform::linkDrive('c', image);
        return image;
    }

    // Turns the event loop until `done` holds or a fault's deadline passes.
    static bool waitFor(const std::function<bool()>& done) {
        const QDeadlineTimer fault(kGenerousWaitMs);
        while (!done() && !fault.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return done();
    }
};

TEST_F(ViewEntryTest, TheViewEntryIsEnabledForADiskImageOnlyAndItsTipSaysWhy) {
    Form1* main = platform::forms().show<Form1>();
    ASSERT_EQ(main->view->actions().indexOf(main->vboot), main->view->actions().indexOf(main->Voff) + 1);
    EXPECT_EQ(main->vboot->text(), "Boot &Preview");
    EXPECT_FALSE(main->vboot->isEnabled());
    EXPECT_TRUE(main->vboot->toolTip().contains("Drive C: is a folder"));

    platform::linkDrive('c', home() / "gone.img");  // an image that was moved away
    emit main->view->aboutToShow();
    EXPECT_FALSE(main->vboot->isEnabled());
    EXPECT_TRUE(main->vboot->toolTip().startsWith(QString::fromStdString(
        "The disk image " + (home() / "gone.img").string() + " of drive C: is not there: ")))
        << main->vboot->toolTip().toStdString();

    bootDiskAsDriveC();  // as Choose Drive C: does while the main window stays open
    emit main->view->aboutToShow();
    EXPECT_TRUE(main->vboot->isEnabled());
    EXPECT_TRUE(main->vboot->toolTip().contains("nothing is written"));
}

// A disabled entry cannot be chosen: its reason shows as soon as the keyboard reaches it, also by
// the first key after the menu bar opened the menu (which then takes the focus from the bar).
TEST_F(ViewEntryTest, TheEntrysReasonShowsWhenTheKeyboardHighlightsIt) {
    Form1* main = platform::forms().show<Form1>();
    QApplication::setActiveWindow(main);
    struct Road {
        const char* what;
        bool fromTheMenuBar;
        std::vector<Qt::Key> keys;
    };
    const qsizetype below = main->view->actions().indexOf(main->vboot);
    const Road roads[] = {
        {"down", false, std::vector<Qt::Key>(below + 1, Qt::Key_Down)},
        {"up", false, {Qt::Key_Up}},
        {"down from the menu bar", true, std::vector<Qt::Key>(below, Qt::Key_Down)},
        {"up from the menu bar, wrapping from the top", true, {Qt::Key_Up}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        if (road.fromTheMenuBar)
            QTest::keyClick(main, Qt::Key_V, Qt::AltModifier);
        else
            main->view->popup(main->mapToGlobal(QPoint(0, 0)));
        ASSERT_TRUE(main->view->isVisible());
        QCoreApplication::processEvents();  // the menu's window is up
        for (Qt::Key key : road.keys) {
            EXPECT_FALSE(QToolTip::isVisible());
            QTest::keyClick(main->view, key);
        }
        EXPECT_EQ(main->view->activeAction(), main->vboot);
        EXPECT_TRUE(waitFor([] { return QToolTip::isVisible(); }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(QToolTip::isVisible()) << "and it stays";
        EXPECT_EQ(QToolTip::text().toStdString(), main->vboot->toolTip().toStdString());
        QTest::keyClick(main->view, Qt::Key_Escape);
        if (road.fromTheMenuBar) QTest::keyClick(main, Qt::Key_Escape);  // leaves the menu bar
        EXPECT_TRUE(waitFor([] { return !QToolTip::isVisible(); }));
    }
}

}  // namespace
