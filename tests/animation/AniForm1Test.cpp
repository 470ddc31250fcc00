// SPDX-License-Identifier: GPL-3.0-or-later
#include "AniForm1Fixture.h"

#include "platform/forms/Style.h"
#include "platform/forms/Twips.h"

#include <QTest>

using vantrel::animation::AniForm1;
using vantrel::animation::aniForm2;

namespace {

namespace fs = std::filesystem;

using AniForm1Test = AniForm1Fixture;

TEST_F(AniForm1Test, FirstUseShowsTheSelectionAndTheDesignValues) {
    AniForm1* maker = openMaker();
    EXPECT_EQ(maker->windowTitle(), "Animatation Maker");
    EXPECT_FALSE(maker->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(maker->windowFlags() & Qt::WindowSystemMenuHint);
    // With nothing selected, Src takes over the main window's prompt as it is, ampersand included.
    EXPECT_EQ(maker->Src->text(), kMainPrompt);
    EXPECT_EQ(maker->Targ->text(), "Target File");
    // The design text has no leading blank. The blank appears once Spin changes or Strt loses the
    // focus.
    EXPECT_EQ(maker->Strt->text(), "236");
    EXPECT_EQ(maker->Spin->value(), 236);
    EXPECT_EQ(maker->Spin->minimum(), 1);
    EXPECT_EQ(maker->Spin->maximum(), 255);
    EXPECT_EQ(platform::checkValue(maker->Check1), 0);
    EXPECT_EQ(maker->defaultButton(), maker->Close);
    EXPECT_EQ(maker->client()->size(), platform::twipsSize(4545, 2475));
    EXPECT_EQ(maker->Command1->font(), platform::systemFont(9.75, true));
    EXPECT_EQ(maker->Command2->font(), platform::systemFont(9.75, true));

    struct Captioned {
        QWidget* control;
        QString text;
    };
    for (const Captioned& captioned :
         {Captioned{maker->Label3, "Source File"}, Captioned{maker->Command1, "..."},
          Captioned{maker->Label4, "Target File"}, Captioned{maker->Command2, "..."},
          Captioned{maker->Label2, "Starting Entry "}, Captioned{maker->Command3, "&Run"},
          Captioned{maker->Check1, "Reverse Animated Pallette Entries"},
          Captioned{maker->Command4, "&Test"}, Captioned{maker->Close, "&Close"}}) {
        // Labels and buttons give their text through different methods, and the check box counts
        // as a button. An entry in the table must be one of the two, or neither branch compares
        // it.
        if (auto* label = qobject_cast<platform::Label*>(captioned.control)) {
            EXPECT_EQ(label->caption(), captioned.text);
        }
        if (auto* button = qobject_cast<QAbstractButton*>(captioned.control)) {
            EXPECT_EQ(button->text(), captioned.text);
        }
    }
    EXPECT_TRUE(maker->Label2->alignment() & Qt::AlignRight);
}

// The labels reach under their fields and neighbours touch, as designed; a click in the middle of
// any control the user works must reach it.
TEST_F(AniForm1Test, EveryControlTheUserWorksIsInsideTheWindowWithItsMiddleUncovered) {
    AniForm1* maker = openMaker();
    const QWidget* working[] = {maker->Src,      maker->Command1, maker->Targ,     maker->Command2,
                                maker->Spin,     maker->Strt,     maker->Command3, maker->Check1,
                                maker->Command4, maker->Close};
    // geometry() is relative to the parent, so these comparisons hold for controls placed directly
    // on the client area.
    const QRect window = maker->client()->rect();
    for (const QWidget* control : working) {
        EXPECT_TRUE(control->isVisible()) << control->metaObject()->className();
        EXPECT_TRUE(window.contains(control->geometry())) << control->metaObject()->className();
        const QPoint middle = control->geometry().center();
        // childAt returns the topmost visible child at the point, so a label lying over the middle
        // would be found in place of the control.
        EXPECT_EQ(maker->client()->childAt(middle), control) << control->metaObject()->className();
    }
}

TEST_F(AniForm1Test, TabVisitsTheControlsInTheirOrderAndSkipsTheLabels) {
    AniForm1* maker = openMaker();
    QApplication::setActiveWindow(maker);
    maker->Src->setFocus(Qt::TabFocusReason);
    // The list begins after Src and ends with it, which also checks that Tab wraps round from the
    // last control to the first.
    const QWidget* expected[] = {maker->Command1, maker->Targ,     maker->Command2, maker->Spin,
                                 maker->Strt,     maker->Command3, maker->Check1,   maker->Command4,
                                 maker->Close,    maker->Src};
    for (const QWidget* next : expected) {
        // Each key goes to the control that has the focus now. One wrong step would shift all the
        // later ones, so the check below stops the test at the first.
        pressKey(maker->focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(maker->focusWidget(), next) << next->metaObject()->className();
    }
}

TEST_F(AniForm1Test, EnterOnAFieldTheScrollBarOrTheCheckBoxPressesClose) {
    // Enter closes the maker, so each pass opens a new one and takes the control from it; the
    // pointers of the pass before are no longer usable.
    for (int control = 0; control < 4; ++control) {
        AniForm1* maker = openMaker();
        QWidget* targets[] = {maker->Src, maker->Strt, maker->Spin, maker->Check1};
        // None of these four uses Enter itself, so it reaches the default button, Close.
        pressKey(targets[control], Qt::Key_Return);
        EXPECT_FALSE(platform::forms().isOpen<AniForm1>()) << control;
        platform::testing::processDeferredDeletes();
    }
    // Leaving through Close stores nothing.
    EXPECT_EQ(stored("Target"), "<absent>");
}

TEST_F(AniForm1Test, StoredSettingsLoadAsTheNearestValidValue) {
    struct Case {
        const char* entry;
        const char* reverse;
        int spin;
        const char* strt;
        int check;
    };
    // Text without a number gives the design value 236, and a number outside the range goes to the
    // nearer end: 0 becomes 1 and 999 becomes 255. The check value is held between 0 and 2 in the
    // same way, so "3" gives 2 and "-1" gives 0. A stored 236 shows without a blank because Spin
    // does not change and Strt keeps its design text.
    for (const Case c : {Case{"237", "1", 237, " 237", 1}, Case{"236", "0", 236, "236", 0},
                         Case{"abc", "x", 236, "236", 0}, Case{"", "", 236, "236", 0},
                         Case{"0", "3", 1, " 1", 2}, Case{"999", "-1", 255, " 255", 0},
                         Case{" 12.5 ", "2", 12, " 12", 2}, Case{"1e2", "1.4", 100, " 100", 1}}) {
        // The settings are read while the maker opens, so they must be in the store before that.
        store("Starting Entry", c.entry);
        store("Reverse Palette", c.reverse);
        store("Target", "d:\\logos\\mine.sys");
        AniForm1* maker = openMaker();
        EXPECT_EQ(maker->Spin->value(), c.spin) << c.entry;
        EXPECT_EQ(maker->Strt->text(), c.strt) << c.entry;
        EXPECT_EQ(platform::checkValue(maker->Check1), c.check) << c.reverse;
        EXPECT_EQ(maker->Targ->text(), "d:\\logos\\mine.sys");
        maker->Close->click();
        platform::testing::processDeferredDeletes();
    }
}

TEST_F(AniForm1Test, SpinShowsItsValueWithALeadingBlankAndIsStoredWithout) {
    // Test refuses a source that is no logo before it stores anything, so a real one has to be
    // selected.
    mainWindow()->Label1->setCaption(QString::fromStdString(placeLogo("logo.bmp")));
    AniForm1* maker = openMaker();
    maker->Spin->setValue(237);
    EXPECT_EQ(maker->Strt->text(), " 237");
    maker->Command4->click();
    // The blank belongs to the display in Strt; the stored text is made without it.
    EXPECT_EQ(stored("Starting Entry"), "237");
}

TEST_F(AniForm1Test, LeavingStrtKeepsOnlyAnEntryFrom1To255) {
    struct Case {
        const char* typed;
        int spin;
        const char* shown;
    };
    AniForm1* maker = openMaker();
    // The order counts, because a refused entry falls back to the value left by the case before
    // it: after 12.6 has given 13, the entries 300, 256 and 0 all leave 13. Only the number at the
    // start is read, so "  42xyz" gives 42. Fractions are rounded, 12.6 to 13 but 12.5 to 12. A
    // negative number is taken as 1, while 0 is refused.
    for (const Case c :
         {Case{"abc", 236, " 236"}, Case{"", 236, " 236"}, Case{"-7", 1, " 1"}, Case{"12.6", 13, " 13"},
          Case{"300", 13, " 13"}, Case{"256", 13, " 13"}, Case{"0", 13, " 13"}, Case{"1e2", 100, " 100"},
          Case{"  42xyz", 42, " 42"}, Case{"12.5", 12, " 12"}, Case{"255", 255, " 255"}}) {
        typeStartingEntry(maker, QString::fromLatin1(c.typed));
        EXPECT_EQ(maker->Spin->value(), c.spin) << '"' << c.typed << '"';
        EXPECT_EQ(maker->Strt->text(), c.shown) << '"' << c.typed << '"';
    }
    EXPECT_TRUE(fakes.messageBoxes.texts.empty());
}

// On Windows 95 an access key moves the focus to its button before the click, so Strt's
// lost-focus step has taken the typed number when Test and Run read Spin.
TEST_F(AniForm1Test, AccessKeysOfTestAndRunTakeTheNumberTypedInStrt) {
    mainWindow()->Label1->setCaption(QString::fromStdString(placeLogo("logo.bmp")));
    AniForm1* maker = openMaker();
    maker->Targ->setText("c:\\pics\\logo.sys");
    struct Case {
        Qt::Key key;
        const char* typed;
        QPushButton* button;
    };
    // Test comes first because it leaves the maker open. Run closes it and has to be the last
    // case.
    for (const Case c :
         {Case{Qt::Key_T, "240", maker->Command4}, Case{Qt::Key_R, "241", maker->Command3}}) {
        // The viewer opened by the first case is a window of its own, so the maker is made active
        // again before each key.
        QApplication::setActiveWindow(maker);
        maker->Strt->setFocus(Qt::TabFocusReason);
        maker->Strt->setText(QString::fromLatin1(c.typed));
        QTest::keyClick(maker->Strt, c.key, Qt::AltModifier);
        // Spin is what gets stored, so finding the typed number here shows that Strt gave it up
        // before the button acted.
        EXPECT_EQ(stored("Starting Entry"), c.typed);
        // These checks need the maker still open, which it is only after Test.
        if (c.key == Qt::Key_T) {
            EXPECT_TRUE(platform::forms().isOpen<aniForm2>());
            EXPECT_EQ(maker->focusWidget(), c.button);
            EXPECT_EQ(maker->Strt->text(), QString(" ") + c.typed);
        }
    }
    EXPECT_FALSE(platform::forms().isOpen<AniForm1>()) << "Run has written the target";
    // Byte 50 of a logo holds the low byte of the starting entry, so the typed 241 has reached the
    // file as well as the settings.
    EXPECT_EQ(readBytes(driveC() / "pics/logo.sys")[50], 241);
}

// Right, like Down and Page Down, steps towards the maximum of the horizontal bar.
TEST_F(AniForm1Test, RightDownAndPageDownStepSpinTowardsItsMaximum) {
    AniForm1* maker = openMaker();
    struct Case {
        Qt::Key key;
        int value;
    };
    for (const Case c : {Case{Qt::Key_Right, 237}, Case{Qt::Key_Down, 237}, Case{Qt::Key_PageDown, 237},
                         Case{Qt::Key_Left, 235}, Case{Qt::Key_Up, 235}, Case{Qt::Key_PageUp, 235}}) {
        // Every key starts from 236, so arrow and page keys alike are seen to move by exactly one.
        maker->Spin->setValue(236);
        pressKey(maker->Spin, c.key);
        EXPECT_EQ(maker->Spin->value(), c.value) << c.key;
    }
}

TEST_F(AniForm1Test, SettingsThatCannotBeStoredAreTheNumberedFailure) {
    const std::string source = placeLogo("logo.bmp");
    mainWindow()->Label1->setCaption(QString::fromStdString(source));
    AniForm1* maker = openMaker();
    maker->Targ->setText("c:\\pics\\out.sys");
    // The folder is replaced only after the maker has opened, so loading still works and just the
    // storing fails.
    fs::remove_all(home() / "config/vantrel");
    writeFile(home() / "config/vantrel", "a file where the settings folder belongs");
    const std::string settingsFolder = (home() / "config/vantrel").string();

    maker->Command4->click();
    EXPECT_TRUE(failedWith(76, settingsFolder));
    // Test stores the settings before it opens the viewer, so a failure there leaves no viewer.
    EXPECT_FALSE(platform::forms().isOpen<aniForm2>());

    // Run meets the same failure. The maker stays open with Run disabled, and the main window
    // keeps its old selection because the hand-over did not take place.
    maker->Command3->click();
    EXPECT_TRUE(failedWith(76, settingsFolder));
    EXPECT_TRUE(platform::forms().isOpen<AniForm1>());
    EXPECT_FALSE(maker->Command3->isEnabled());
    EXPECT_EQ(mainWindow()->Label1->caption(), QString::fromStdString(source));
    // One message for each of the two clicks.
    EXPECT_EQ(fakes.messageBoxes.texts.size(), 2u);
}

// As the main window does: the failure is shown once per opening and the design values stand.
TEST_F(AniForm1Test, AnUnreadableStoreIsReportedAndTheMakerOpensWithItsDesignValues) {
    // Storing something first creates the settings file and its folder. The file is then replaced
    // by a folder of the same name, which cannot be read as settings.
    store("Target", "c:\\stored.sys");
    const fs::path file = home() / "config/vantrel/settings";
    fs::remove(file);
    fs::create_directories(file);
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        AniForm1* maker = openMaker();
        ASSERT_NE(maker, nullptr);
        EXPECT_TRUE(failedWith(75, file.string()));
        // The messages add up over the loop, so a count equal to the number of the opening means
        // exactly one each time.
        EXPECT_EQ(fakes.messageBoxes.texts.size(), std::size_t(opening));
        EXPECT_EQ(maker->Src->text(), kMainPrompt);
        EXPECT_EQ(maker->Targ->text(), "Target File");
        EXPECT_EQ(maker->Spin->value(), 236);
        EXPECT_EQ(platform::checkValue(maker->Check1), 0);
        maker->Close->click();
        platform::testing::processDeferredDeletes();
    }
}

TEST_F(AniForm1Test, TestOpensTheViewerBesideTheMakerAndASecondTestOnlyRaisesIt) {
    const std::string source = placeLogo("logo.bmp");
    AniForm1* maker = openMaker();
    maker->Src->setText(QString::fromStdString(source));
    maker->Command4->click();
    aniForm2* viewer = platform::forms().find<aniForm2>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(platform::forms().isOpen<AniForm1>());
    EXPECT_EQ(stored("Starting Entry"), "236");
    EXPECT_EQ(stored("Source"), source);

    // Both the value and the source change between the two clicks, to tell what a second Test
    // takes over from what it leaves.
    maker->Spin->setValue(200);
    maker->Src->setText("c:\\pics\\other.bmp");
    // The new source must exist before the click, or Test would refuse it with the warning.
    placeLogo("other.bmp");
    maker->Command4->click();
    EXPECT_EQ(platform::forms().find<aniForm2>(), viewer);
    // The second Test still stores the new settings, but the open viewer keeps its first picture,
    // as its title and the single temporary file show.
    EXPECT_EQ(stored("Starting Entry"), "200");
    EXPECT_EQ(stored("Source"), "c:\\pics\\other.bmp");
    EXPECT_EQ(viewer->windowTitle(), QString::fromStdString(source) + "  -  Click Image to Close");
    EXPECT_EQ(temporaryFiles().size(), 1u);
    EXPECT_TRUE(fakes.messageBoxes.texts.empty());
}

TEST_F(AniForm1Test, ViewerThatFailsToLoadIsNotShownAndLeavesNothingBehind) {
    // All zeros but exactly the size of a logo: it passes the size check and fails only when the
    // viewer reads it as a picture.
    const std::string noPicture = placeLogo("zeros.bmp", Bytes(129078));
    AniForm1* maker = openMaker();
    // Counted before the click, so that timers already running elsewhere do not matter; a failed
    // load must leave none of its own.
    const int timers = fakes.clock.activeTimers();
    maker->Src->setText(QString::fromStdString(noPicture));
    maker->Command4->click();
    ASSERT_EQ(fakes.messageBoxes.texts.size(), 1u);
    EXPECT_TRUE(fakes.messageBoxes.texts[0].startsWith(
        QString("The file %1 cannot be read as a picture.\n\nIt is not in a format")
            .arg(noPicture.c_str())))
        << fakes.messageBoxes.texts[0].toStdString();
    EXPECT_FALSE(platform::forms().isOpen<aniForm2>());
    EXPECT_TRUE(temporaryFiles().empty());
    EXPECT_EQ(fakes.clock.activeTimers(), timers);

    // With the temporary folder missing, a good logo fails too, this time because the viewer
    // cannot create its temporary file.
    setenv("TMPDIR", (home() / "pics-missing").c_str(), 1);
    maker->Src->setText(QString::fromStdString(placeLogo("logo.bmp")));
    maker->Command4->click();
    EXPECT_EQ(fakes.messageBoxes.texts.size(), 2u);
    EXPECT_TRUE(failedWith(76, (home() / "pics-missing").string()));
    EXPECT_FALSE(platform::forms().isOpen<aniForm2>());
}

TEST_F(AniForm1Test, FlipRenumbersAtTheScrollBarsValue) {
    AniForm1* maker = openMaker();
    maker->Spin->setValue(250);
    // At 250 the values from 250 to 255 are mirrored, each becoming 505 minus itself: 250 gives
    // 255, 252 gives 253 and 255 gives 250. The 0 and the 249 lie below the start and stay.
    Bytes block{0, 249, 250, 252, 255};
    maker->Flip(block);
    EXPECT_EQ(block, (Bytes{0, 249, 255, 253, 250}));
}

}  // namespace
