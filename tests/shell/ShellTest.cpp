// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileRewrites.h"
#include "ProgramFixture.h"

#include "platform/settings/SettingsStore.h"
#include "platform/forms/Handlers.h"
#include "platform/forms/MessageBoxWindow.h"
#include "vantrel/Windows.h"
#include "vantrel/help/Form4.h"
#include "vantrel/shell/Form1.h"
#include "vantrel/shell/Form2.h"
#include "vantrel/shell/Form3.h"
#include "vantrel/shell/Form6.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QTextLayout>

using vantrel::shell::Form1;
using vantrel::shell::Form2;
using vantrel::shell::Form3;
using vantrel::shell::Form6;

namespace {

// Drives the shell's windows through the form registry and a fake clock. The splash Form3 gives
// way to the main window Form1 after 4000 ms, which on a first run shows the message Form6 another
// 1000 ms later, and its button leads to the configuration window Form2. Form1 reads the stored
// settings into its labels when it loads, and Accept in Form2 writes them back and updates Form1,
// so a test has to store its settings before it starts the main window. The remaining tests cover
// layout, keys, menus and damaged or unreadable settings.
const char* kApp = "Zephalon Software";
const char* kSection = "Vantrel 3 by Kestrand";

// A window a later part of the program provides; here it only counts its loads.
struct Stand_in : platform::Form {
    // Shared by all instances and kept between tests, so a test that counts loads sets it to 0
    // first.
    static inline int loads = 0;
    Stand_in() : Form({QStringLiteral("stand-in"), platform::Border::FixedSingle, {1500, 900}}) {}
    void Form_Load() override { ++loads; }
};

class ShellTest : public ProgramFixture {
protected:
    ShellTest() { vantrel::registerWindows(platform::forms()); }

    platform::SettingsStore store() const { return platform::SettingsStore::forUser(); }
    // The default "<absent>" tells a missing key from one that was stored empty: "" from here
    // means that the empty value really is in the file.
    std::string stored(const char* key) const { return store().read(kApp, kSection, key, "<absent>"); }

    // Returns as the splash goes. The first-run message needs 1000 ms more, so it is not open yet,
    // and the result is null when the main window did not open.
    Form1* startMainWindow() {
        platform::forms().show<Form3>();
        advance(4000);
        return platform::forms().find<Form1>();
    }

    // Sends the key press straight to the widget and handles it before returning. No release
    // follows, so this suits keys that act on the press.
    static void press(QWidget* target, Qt::Key key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &down);
    }
};

TEST_F(ShellTest, FirstStartShowsSplashThenMainWindowThenTheFirstRunMessage) {
    platform::forms().show<Form3>();
    // Stops one millisecond short, so that a splash that closes too early is caught as well as one
    // that stays.
    advance(3999);
    EXPECT_TRUE(platform::forms().isOpen<Form3>());
    EXPECT_FALSE(platform::forms().isOpen<Form1>());

    advance(1);
    EXPECT_FALSE(platform::forms().isOpen<Form3>());
    Form1* main = platform::forms().find<Form1>();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->windowTitle(), "Zephalon Vantrel 32-bit");
    // Nothing is stored at this point, so the labels show the built-in defaults.
    EXPECT_EQ(main->Label2->caption(), "c:\\windows\\");
    EXPECT_EQ(main->Label4->caption(), "c:\\vantrel\\");
    EXPECT_EQ(main->first->caption(), "true");

    // This timer counts from the opening of the main window, which makes the message due 5000 ms
    // after the splash appeared.
    advance(999);
    EXPECT_FALSE(platform::forms().isOpen<Form6>());
    advance(1);
    EXPECT_TRUE(platform::forms().isOpen<Form6>());
    EXPECT_EQ(fakes.clock.activeTimers(), 0);  // both one-shot timers are done
}

// Its first line does not touch the title bar: it is as far below it as a message box's text,
// and the window grows so that OK stays inside.
TEST_F(ShellTest, TheFirstRunMessageLeavesAMessageBoxsMarginAboveItsText) {
    const std::unique_ptr<QMessageBox> box = platform::desktopMessageBox(QStringLiteral("x"));
    // The box is not shown, so its layout must be activated by hand before the position of its
    // text means anything.
    box->layout()->activate();
    // Qt gives the text label of a message box this object name. The ASSERT stops the test if a Qt
    // release names it otherwise.
    const auto* boxText = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(boxText, nullptr);
    // With a margin of 0 the comparison below would hold for nearly any layout and prove nothing.
    ASSERT_GT(boxText->mapTo(box.get(), QPoint()).y(), 0);

    const Form6* message = platform::forms().show<Form6>();
    // Both positions are mapped to their own window's top left corner, so the two margins can be
    // compared directly.
    EXPECT_GE(message->Label1->mapTo(message, QPoint()).y(), boxText->mapTo(box.get(), QPoint()).y());
    EXPECT_LE(message->Command1->geometry().bottom(), message->client()->height());
}

// Alt+F4 from the window manager: only the timer closes the splash, and the main window follows.
TEST_F(ShellTest, TheSplashIgnoresACloseRequestAndItsTimerStillOpensTheMainWindow) {
    platform::forms().show<Form3>()->close();
    // Pending deletions are carried out first, so a splash that had accepted the close would not
    // linger and pass the next check.
    platform::testing::processDeferredDeletes();
    EXPECT_TRUE(platform::forms().isOpen<Form3>());
    advance(4000);
    EXPECT_FALSE(platform::forms().isOpen<Form3>());
    EXPECT_TRUE(platform::forms().isOpen<Form1>());
}

TEST_F(ShellTest, StoredSettingsAreUsedUnchangedAndTheFlagMatchesExactly) {
    struct Case {
        const char* first;
        bool message;
    };
    // The flag is compared with case: "TRUE" counts as not the first run, and just the exact
    // "true" brings the message.
    for (const Case c : {Case{"false", false}, Case{"TRUE", false}, Case{"true", true}}) {
        store().write(kApp, kSection, "first", c.first);
        store().write(kApp, kSection, "osdir", "");
        // Spelled differently from the "VantrelDir" used elsewhere, to show that setting names are
        // found whatever their case.
        store().write(kApp, kSection, "Vantreldir", "d:\\mine\\");
        Form1* main = startMainWindow();
        advance(1000);
        EXPECT_EQ(main->Label2->caption(), "") << "an empty value is not the default";
        EXPECT_EQ(main->Label4->caption(), "d:\\mine\\") << "names compare without case";
        EXPECT_EQ(platform::forms().isOpen<Form6>(), c.message) << c.first;
        // Ends this round's windows and deletes them, so that the next round loads a new Form1,
        // which reads the settings just written.
        platform::forms().end();
        platform::testing::processDeferredDeletes();
    }
}

// Accept stores the three settings in one rewrite of the file.
TEST_F(ShellTest, OkOpensConfigurationAndAcceptStoresTheTextsAsTyped) {
    Form1* main = startMainWindow();
    advance(1000);
    // The button of the message closes it and opens the configuration window.
    platform::forms().find<Form6>()->Command1->click();
    platform::testing::processDeferredDeletes();
    EXPECT_FALSE(platform::forms().isOpen<Form6>());
    Form2* config = platform::forms().find<Form2>();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->osdir->text(), "c:\\windows\\");
    EXPECT_EQ(config->vantreldir->text(), "c:\\vantrel\\");

    // The spaces around the path and the empty field must survive: Accept neither trims a text nor
    // puts a default in place of an empty one.
    config->osdir->setText(" e:\\win95 ");
    config->vantreldir->setText("");
    store().write(kApp, "Another Window", "Its Key", "kept");  // each rewrite replaces the file
    // Starts counting after the unrelated write above, so the single rewrite expected below is
    // Accept's own, although it stores three values.
    FileRewrites rewrites(store().file());
    press(config->osdir, Qt::Key_Return);  // Enter presses Accept

    EXPECT_FALSE(platform::forms().isOpen<Form2>());
    EXPECT_EQ(rewrites.count(), 1);
    EXPECT_EQ(stored("osdir"), " e:\\win95 ");
    EXPECT_EQ(stored("VantrelDir"), "");
    // Accept also ends the first-run state, so the message does not come back at the next start.
    EXPECT_EQ(stored("first"), "false");
    EXPECT_EQ(main->Label2->caption(), " e:\\win95 ");
    EXPECT_EQ(main->Label4->caption(), "");
    EXPECT_EQ(main->first->caption(), "false");
}

TEST_F(ShellTest, ClosingTheMessageChangesNothingAndConfigurationAlwaysOpensWithInitialTexts) {
    store().write(kApp, kSection, "osdir", "d:\\other\\");
    startMainWindow();
    advance(1000);
    platform::forms().show<Form2>()->Command1->click();  // Configure while the message is open
    // The stored "d:\other\" is overwritten because the window opened with its initial texts, not
    // with the settings, and Accept stores what the fields hold.
    EXPECT_EQ(stored("osdir"), "c:\\windows\\");

    platform::forms().find<Form6>()->Command1->click();
    Form2* again = platform::forms().find<Form2>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->osdir->text(), "c:\\windows\\");
    // Closing without Accept stores nothing, so "first" keeps the value from the earlier Accept.
    again->close();
    EXPECT_EQ(stored("first"), "false");
}

// The main window holds the settings as the program uses them; Accept reaches it even when it is
// not open, loading it hidden.
TEST_F(ShellTest, AcceptWithoutTheMainWindowStoresTheDirectoriesInAHiddenOne) {
    Form2* config = platform::forms().show<Form2>();
    config->osdir->setText("e:\\win95\\");
    config->Command1->click();
    // find() also returns a form that is loaded but hidden, which is the state that Accept leaves
    // the main window in here.
    const Form1* main = platform::forms().find<Form1>();
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(main->windowsDirectory(), "e:\\win95\\");
    // The program directory was not edited, so the field's initial text is what gets stored.
    EXPECT_EQ(main->programDirectory(), "c:\\vantrel\\");
    EXPECT_FALSE(main->isFirstRun());
    EXPECT_EQ(stored("osdir"), "e:\\win95\\");
}

TEST_F(ShellTest, ConfigurationTakesFocusOnAcceptAndTabsToTheProgramThenTheWindowsField) {
    startMainWindow();
    Form2* config = platform::forms().show<Form2>();
    // Keyboard focus belongs to the active window in Qt, so the focus checks need this one to be
    // active.
    QApplication::setActiveWindow(config);
    EXPECT_EQ(config->focusWidget(), config->Command1);
    press(config->Command1, Qt::Key_Tab);
    EXPECT_EQ(config->focusWidget(), config->vantreldir);
    press(config->vantreldir, Qt::Key_Tab);
    EXPECT_EQ(config->focusWidget(), config->osdir);
}

// The lines a label shows: Qt's own breaks where it wraps, else those of its text.
QStringList shownLines(const QLabel& label) {
    // Without wrapping, a label breaks its text at newlines alone.
    if (!label.wordWrap()) return label.text().split(u'\n');
    QTextLayout layout(label.text(), label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides where the line ends, so it must be set before the line's start and
        // length are read.
        line.setLineWidth(label.contentsRect().width());
        // Trimming drops the space at a break, which lets a caller rebuild the caption by joining
        // the lines with one space.
        lines << label.text().mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// The hint is read at a glance: its example path is never broken between two lines.
TEST_F(ShellTest, TheConfigurationHintKeepsItsPathOnOneLine) {
    const platform::Label* hint = platform::forms().show<Form2>()->Label3;
    EXPECT_EQ(hint->caption(), "Please Type Full Path eg C:\\directory\\");
    const QStringList lines = shownLines(*hint);
    // Shows that the split lost nothing and did not cut a word: a break inside the path would put
    // an extra space into the joined text.
    EXPECT_EQ(lines.join(u' '), hint->caption());
    EXPECT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
    // The path may share the last line with the word before it or stand there alone; both keep it
    // whole.
    EXPECT_TRUE(lines.last().endsWith(" C:\\directory\\") || lines.last() == "C:\\directory\\")
        << lines.join(u'|').toStdString();
    // A word wider than the label would stick out of its line and be clipped, which the line count
    // alone does not reveal.
    for (const QString& line : lines)
        EXPECT_LE(hint->fontMetrics().horizontalAdvance(line), hint->contentsRect().width());
}

TEST_F(ShellTest, RoutingShowsOneWindowAndBringsAnOpenOneToTheFront) {
    Stand_in::loads = 0;
    // Takes the place of the real animation window under the same name, so the routes to it can be
    // counted without loading it.
    platform::forms().registerForm(vantrel::names::AniForm1, [] { return new Stand_in; });
    Form1* main = startMainWindow();
    // The button is disabled when the program starts, and a click on a disabled button does
    // nothing.
    main->animate->setEnabled(true);
    main->animate->click();
    main->animake->trigger();
    // The button and the menu entry lead to the same window: the second request finds it open and
    // does not load it again.
    EXPECT_EQ(Stand_in::loads, 1);
    EXPECT_TRUE(platform::forms().isOpen(vantrel::names::AniForm1));

    main->configw->trigger();
    EXPECT_TRUE(platform::forms().isOpen<Form2>());
    main->Command4->click();
    EXPECT_TRUE(platform::forms().isOpen<vantrel::help::Form4>());
    EXPECT_TRUE(main->isVisible());
}

TEST_F(ShellTest, ExitAndTheCloseBoxEndTheProgramWithEveryWindow) {
    Form1* main = startMainWindow();
    advance(1000);
    // Together with the main window and the first-run message this makes three open windows for
    // Exit to close.
    platform::forms().show<Form2>();
    main->Exit->trigger();
    EXPECT_TRUE(platform::forms().openNames().empty());
    // The first run's windows are deleted before the program is started a second time in the same
    // test.
    platform::testing::processDeferredDeletes();

    startMainWindow()->close();
    EXPECT_TRUE(platform::forms().openNames().empty());
}

TEST_F(ShellTest, MainWindowLayoutKeysAndStartState) {
    Form1* main = startMainWindow();
    EXPECT_EQ(main->Exit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
    EXPECT_EQ(main->contents->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(main->defaultButton(), main->Command4);
    // The casts give the list one element type, as its members are of different widget classes.
    for (QWidget* disabled :
         {(QWidget*)main->chstart, (QWidget*)main->chshut, (QWidget*)main->choff, (QWidget*)main->animate})
        EXPECT_FALSE(disabled->isEnabled());
    EXPECT_FALSE(main->ebitmap->isEnabled());
    EXPECT_TRUE(main->Command2->isEnabled());
    EXPECT_FALSE(main->Label2->isVisible());
    EXPECT_TRUE(main->Label1->isVisible());
    EXPECT_EQ(main->Label1->text(), "Select A Bitmap Or Drag It To The Space Above.");

    // The expected Tab order. Each control must directly follow the one before it in the focus
    // chain, so a new control placed between two of these needs an entry here too.
    QWidget* expected[] = {main->chstart,  main->Command2,      main->chshut,
                           main->Command3, main->choff,         main->Command5,
                           main->Command4, main->Get_File_Path, main->animate};
    for (std::size_t i = 1; i < std::size(expected); ++i)
        EXPECT_EQ(expected[i - 1]->nextInFocusChain(), expected[i]) << i;
}

TEST_F(ShellTest, RightPressOnTheBackgroundOnlyPopsUpTheFileMenu) {
    Form1* main = startMainWindow();
    // Sends the press directly to the given widget, with the position in that widget's own
    // coordinates.
    const auto rightPress = [](QWidget* target, QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    };
    rightPress(main->Command2, {5, 5});
    EXPECT_FALSE(main->File->isVisible());
    // A point 20 pixels left of Command4 and 8 below its bottom edge. The ASSERT makes sure that
    // no control lies there, so a changed layout stops the test instead of testing the wrong
    // widget.
    const QPoint background = main->Command4->geometry().bottomLeft() + QPoint(-20, 8);
    ASSERT_EQ(main->client()->childAt(background), nullptr);
    rightPress(main->client(), background);
    EXPECT_TRUE(main->File->isVisible());
    main->File->hide();
}

TEST_F(ShellTest, DamagedSettingsEndTheProgramWithAClearMessage) {
    // Control bytes and a line without a tab make the file unreadable as settings. The 16 is the
    // length of the whole text, newline included.
    writeFile(home() / "config/vantrel/settings", std::string("\x01\x02 no tabs here\n", 16));
    platform::forms().show<Form3>();
    advance(4000);
    ASSERT_EQ(fakes.messageBoxes.texts.size(), 1u);
    EXPECT_TRUE(fakes.messageBoxes.texts[0].startsWith("Run-time error '75':"))
        << fakes.messageBoxes.texts[0].toStdString();
    EXPECT_TRUE(fakes.messageBoxes.texts[0].contains("settings"));
    EXPECT_TRUE(platform::forms().openNames().empty());
    // Given 0, exitStatus() still answers with another value, so whoever started the program can
    // see that it failed.
    EXPECT_NE(platform::exitStatus(0), 0);
}

TEST_F(ShellTest, AnUnreadableSettingsStoreIsShownOnceAndEveryKeyKeepsItsDefault) {
    const std::filesystem::path file = home() / "config/vantrel/settings";
    // A folder stands where the file should be, so the path exists but cannot be read as a file.
    std::filesystem::create_directories(file);
    Form1* main = startMainWindow();
    ASSERT_NE(main, nullptr);
    // The main window reads several keys from the store, yet the failure is reported once. Unlike
    // damaged contents, it does not end the program.
    ASSERT_EQ(fakes.messageBoxes.texts.size(), 1u);
    EXPECT_TRUE(fakes.messageBoxes.texts[0].startsWith("Run-time error '75':"))
        << fakes.messageBoxes.texts[0].toStdString();
    EXPECT_TRUE(fakes.messageBoxes.texts[0].contains(QString::fromStdString(file.string())));
    EXPECT_EQ(main->Label2->caption(), "c:\\windows\\");
    EXPECT_EQ(main->Label4->caption(), "c:\\vantrel\\");
    EXPECT_EQ(main->first->caption(), "true");
}

}  // namespace
