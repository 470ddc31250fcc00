// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnimationFixture.h"

#include "platform/forms/Style.h"
#include "platform/forms/Twips.h"
#include "vantrel/logo/LogoBitmap.h"

#include <QApplication>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <optional>

using vantrel::animation::AniForm1;
using vantrel::animation::aniForm2;

namespace {

namespace fs = std::filesystem;

// Drives the AniForm1 window through its controls, as a user would, and checks what it shows,
// stores and writes. Each test opens the window with openMaker, sets texts or presses keys and
// buttons, and then reads the controls, the recorded messages and beeps, the stored settings and
// the files under drive C. Dialog answers are queued before the click that opens the dialog. A
// test that opens the window again first runs the deferred deletions, so that the closed one is
// gone.
const QString kWarning =
    QStringLiteral("Warning the file you selected may not be the correct size.  See help for more info.");
const QString kMainPrompt = QStringLiteral("Select A Bitmap &Or Drag It To The Space Above.");

class AniForm1Test : public AnimationFixture {
protected:
    // Types into Strt and moves the focus on with Tab, as the user does.
    void typeStartingEntry(AniForm1* maker, const QString& text) {
        // Qt gives the keyboard focus only within the active window, so without this the focus
        // would not reach Strt and Tab would not take it away.
        QApplication::setActiveWindow(maker);
        maker->Strt->setFocus(Qt::TabFocusReason);
        maker->Strt->setText(text);
        pressKey(maker->Strt, Qt::Key_Tab);
    }

    // One answer serves one dialog and must be queued before the click, since the fake throws when
    // its queue is empty. std::nullopt stands for a cancel.
    void answerDialog(std::optional<QString> answer) {
        fakes.fileDialogs.answers.push_back(std::move(answer));
    }

    // Looks at the last message only, which may come from an earlier step. A test that repeats an
    // action needs something else, such as the beep count, to tell that the message is new.
    bool warned() const {
        return !fakes.messageBoxes.texts.empty() && fakes.messageBoxes.texts.back() == kWarning;
    }

    // The last message is the numbered failure `number` saying `detail` (its path, its reason).
    testing::AssertionResult failedWith(int number, const std::string& detail) const {
        if (fakes.messageBoxes.texts.empty()) return testing::AssertionFailure() << "no message";
        const QString& text = fakes.messageBoxes.texts.back();
        if (text.startsWith(QStringLiteral("Run-time error '%1':").arg(number)) &&
            text.contains(QString::fromStdString(detail)))
            return testing::AssertionSuccess();
        // The failure carries the text that was shown, so that the test log tells which message
        // came instead.
        return testing::AssertionFailure() << text.toStdString();
    }
};

TEST_F(AniForm1Test, FirstUseShowsTheSelectionAndTheDesignValues) {
    AniForm1* maker = openMaker();
    EXPECT_EQ(maker->windowTitle(), "Animatation Maker");
    EXPECT_FALSE(maker->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(maker->windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_EQ(maker->Src->text(), kMainPrompt);
    EXPECT_EQ(maker->Targ->text(), "Target File");
    // No leading blank yet: the text gets one when Spin changes or when Strt loses the focus, and
    // neither has happened.
    EXPECT_EQ(maker->Strt->text(), "236");
    EXPECT_EQ(maker->Spin->value(), 236);
    EXPECT_EQ(maker->Spin->minimum(), 1);
    EXPECT_EQ(maker->Spin->maximum(), 255);
    EXPECT_EQ(platform::checkValue(maker->Check1), 0);
    // The default button is what Enter presses from a control that does not use the key itself.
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
        // Labels and buttons keep their text in different properties, so each control is checked
        // through the cast that fits it.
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
    const QRect window = maker->client()->rect();
    for (const QWidget* control : working) {
        EXPECT_TRUE(control->isVisible()) << control->metaObject()->className();
        EXPECT_TRUE(window.contains(control->geometry())) << control->metaObject()->className();
        const QPoint middle = control->geometry().center();
        // childAt gives the topmost visible child at the point, so a label lying over the
        // control's middle would be returned in its place and fail the comparison.
        EXPECT_EQ(maker->client()->childAt(middle), control) << control->metaObject()->className();
    }
}

TEST_F(AniForm1Test, TabVisitsTheControlsInTheirOrderAndSkipsTheLabels) {
    AniForm1* maker = openMaker();
    QApplication::setActiveWindow(maker);
    maker->Src->setFocus(Qt::TabFocusReason);
    const QWidget* expected[] = {maker->Command1, maker->Targ,     maker->Command2, maker->Spin,
                                 maker->Strt,     maker->Command3, maker->Check1,   maker->Command4,
                                 maker->Close,    maker->Src};
    // Ten presses go once round the window and end on Src again, which shows that the order is
    // closed.
    for (const QWidget* next : expected) {
        pressKey(maker->focusWidget(), Qt::Key_Tab);
        // Stops at the first wrong control: each press starts from where the last one landed, so
        // the later comparisons would be off as well.
        ASSERT_EQ(maker->focusWidget(), next) << next->metaObject()->className();
    }
}

TEST_F(AniForm1Test, EnterOnAFieldTheScrollBarOrTheCheckBoxPressesClose) {
    for (int control = 0; control < 4; ++control) {
        // Opened anew for each control, since Enter closes the window. The array of targets is
        // built inside the loop for the same reason: its pointers belong to this window only.
        AniForm1* maker = openMaker();
        QWidget* targets[] = {maker->Src, maker->Strt, maker->Spin, maker->Check1};
        pressKey(targets[control], Qt::Key_Return);
        EXPECT_FALSE(platform::forms().isOpen<AniForm1>()) << control;
        platform::testing::processDeferredDeletes();
    }
    // Leaving through Close stores no settings.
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
    // A number out of range goes to the nearer end (0 gives 1, 999 gives 255; for the check box 3
    // gives 2 and -1 gives 0), and a text that is no number gives the design value. Fractions are
    // rounded: 12.5 gives 12 and 1.4 gives 1. The rows that end at 236 show it without a blank,
    // because Spin already stands there and does not change.
    for (const Case c : {Case{"237", "1", 237, " 237", 1}, Case{"236", "0", 236, "236", 0},
                         Case{"abc", "x", 236, "236", 0}, Case{"", "", 236, "236", 0},
                         Case{"0", "3", 1, " 1", 2}, Case{"999", "-1", 255, " 255", 0},
                         Case{" 12.5 ", "2", 12, " 12", 2}, Case{"1e2", "1.4", 100, " 100", 1}}) {
        store("Starting Entry", c.entry);
        store("Reverse Palette", c.reverse);
        store("Target", "d:\\logos\\mine.sys");
        AniForm1* maker = openMaker();
        EXPECT_EQ(maker->Spin->value(), c.spin) << c.entry;
        EXPECT_EQ(maker->Strt->text(), c.strt) << c.entry;
        EXPECT_EQ(platform::checkValue(maker->Check1), c.check) << c.reverse;
        EXPECT_EQ(maker->Targ->text(), "d:\\logos\\mine.sys");
        // Closing stores nothing, so the next row starts from just the three values it stores
        // itself.
        maker->Close->click();
        platform::testing::processDeferredDeletes();
    }
}

TEST_F(AniForm1Test, SpinShowsItsValueWithALeadingBlankAndIsStoredWithout) {
    // The maker takes its source from this caption when it opens, so it has to be set before
    // openMaker. Test needs a valid logo, as it refuses anything else before it stores the
    // settings.
    mainWindow()->Label1->setCaption(QString::fromStdString(placeLogo("logo.bmp")));
    AniForm1* maker = openMaker();
    maker->Spin->setValue(237);
    EXPECT_EQ(maker->Strt->text(), " 237");
    // Test stores the settings; changing Spin alone does not.
    maker->Command4->click();
    EXPECT_EQ(stored("Starting Entry"), "237");
}

TEST_F(AniForm1Test, LeavingStrtKeepsOnlyAnEntryFrom1To255) {
    struct Case {
        const char* typed;
        int spin;
        const char* shown;
    };
    AniForm1* maker = openMaker();
    // The rows build on each other, because a refused entry leaves Spin at the value of the row
    // before. 12.6 makes it 13, so 300, 256 and 0 all show 13 again. -7 is expected to give 1,
    // unlike 0, which is refused. The number at the start of a text counts, so "  42xyz" gives 42,
    // and 12.5 goes to 12 while 12.6 goes to 13.
    for (const Case c :
         {Case{"abc", 236, " 236"}, Case{"", 236, " 236"}, Case{"-7", 1, " 1"}, Case{"12.6", 13, " 13"},
          Case{"300", 13, " 13"}, Case{"256", 13, " 13"}, Case{"0", 13, " 13"}, Case{"1e2", 100, " 100"},
          Case{"  42xyz", 42, " 42"}, Case{"12.5", 12, " 12"}, Case{"255", 255, " 255"}}) {
        typeStartingEntry(maker, QString::fromLatin1(c.typed));
        EXPECT_EQ(maker->Spin->value(), c.spin) << '"' << c.typed << '"';
        EXPECT_EQ(maker->Strt->text(), c.shown) << '"' << c.typed << '"';
    }
    // A refused entry is put back silently, with no message.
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
    // Test comes first because it leaves the maker open; Run closes it, so no further row could
    // use the window.
    for (const Case c :
         {Case{Qt::Key_T, "240", maker->Command4}, Case{Qt::Key_R, "241", maker->Command3}}) {
        QApplication::setActiveWindow(maker);
        maker->Strt->setFocus(Qt::TabFocusReason);
        maker->Strt->setText(QString::fromLatin1(c.typed));
        QTest::keyClick(maker->Strt, c.key, Qt::AltModifier);
        // Shows that the typed number was taken before the click was handled: had the button read
        // Spin too early, the store would hold the number from before.
        EXPECT_EQ(stored("Starting Entry"), c.typed);
        // Checked for Test only, since after Run the maker is closed.
        if (c.key == Qt::Key_T) {
            EXPECT_TRUE(platform::forms().isOpen<aniForm2>());
            EXPECT_EQ(maker->focusWidget(), c.button);
            EXPECT_EQ(maker->Strt->text(), QString(" ") + c.typed);
        }
    }
    EXPECT_FALSE(platform::forms().isOpen<AniForm1>()) << "Run has written the target";
    // Byte 50 of the written file holds the starting entry, here the 241 typed just before Run.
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
        // Set back for each key, so that every row measures a single step from 236. The page keys
        // also move by 1.
        maker->Spin->setValue(236);
        pressKey(maker->Spin, c.key);
        EXPECT_EQ(maker->Spin->value(), c.value) << c.key;
    }
}

// With no picture selected, or a long path selected, the picker proposes bitmaps and Src shows
// the start of its text.
TEST_F(AniForm1Test, TheSourcePickerProposesBitmapsAndSrcShowsTheStartOfItsText) {
    const std::string longPath =
        placeLogo("a rather long name for a startup screen that does not fit the field.bmp");
    // The pass without a picture has to come first, as the caption set in the second pass stays on
    // the main window.
    for (const bool selected : {false, true}) {
        if (selected) mainWindow()->Label1->setCaption(QString::fromStdString(longPath));
        AniForm1* maker = openMaker();
        // Setting a text leaves the cursor at its end, which would scroll a long path so that its
        // start is hidden. Position 0 keeps the start in view.
        EXPECT_EQ(maker->Src->cursorPosition(), 0) << selected;
        answerDialog(std::nullopt);
        maker->Command1->click();
        EXPECT_EQ(fakes.fileDialogs.requests.back().fileName, "*.BMP") << selected;
        maker->Close->click();
        platform::testing::processDeferredDeletes();
    }
}

TEST_F(AniForm1Test, SourcePickerTakesOnlyALogoAndKeepsTheDialogsName) {
    const std::string logo = placeLogo("logo.bmp");
    // One byte short of the 129078 that a logo has.
    const std::string shorter = placeLogo("short.bmp", Bytes(129077));
    AniForm1* maker = openMaker();
    maker->Src->setText("Source File");

    answerDialog(std::nullopt);
    maker->Command1->click();
    ASSERT_EQ(fakes.fileDialogs.requests.size(), 1u);
    // This refers into the vector of requests, which may move when the next dialog adds to it, so
    // it is used only before the following click.
    const platform::FileDialogRequest& first = fakes.fileDialogs.requests[0];
    EXPECT_EQ(first.kind, platform::FileDialogRequest::Kind::Open);
    EXPECT_EQ(first.title, "Select Source File");
    EXPECT_EQ(first.fileName, "*.BMP");
    EXPECT_EQ(first.filter, "Bitmap Files (*.BMP)|*.BMP|Logo Files (*.SYS)|*.SYS|All Files (*.*)|*.*");
    EXPECT_EQ(first.filterIndex, 1);
    EXPECT_EQ(maker->Src->text(), "Source File");

    struct Pick {
        std::string chosen;
        bool taken;
        int beeps;
    };
    // Only an existing file of the wrong length causes a beep. A missing file, a pattern, an empty
    // name and a folder are passed over silently, and in all these cases Src keeps its text. The
    // logo comes last, so that every refusal is compared with the same earlier text.
    const Pick picks[] = {{shorter, false, 1},    {"c:\\pics\\missing.bmp", false, 0},
                          {"*.BMP", false, 0},    {"", false, 0},
                          {"c:\\pics", false, 0}, {logo, true, 0}};
    for (const Pick& pick : picks) {
        const QString before = maker->Src->text();
        const int beeps = fakes.beeper.count;
        answerDialog(QString::fromStdString(pick.chosen));
        maker->Command1->click();
        EXPECT_EQ(maker->Src->text(), pick.taken ? QString::fromStdString(pick.chosen) : before)
            << pick.chosen;
        EXPECT_EQ(fakes.beeper.count - beeps, pick.beeps) << pick.chosen;
    }

    answerDialog(std::nullopt);
    maker->Command1->click();  // the source is no longer the prompt: the dialog keeps its name
    EXPECT_EQ(fakes.fileDialogs.requests.back().fileName, QString::fromStdString(logo));
    EXPECT_TRUE(fakes.messageBoxes.texts.empty());
}

TEST_F(AniForm1Test, TargetPickerSuggestsTheSourceEndingInSys) {
    AniForm1* maker = openMaker();
    struct Case {
        const char* source;
        const char* suggested;
    };
    // The last three characters of the source are replaced by "sys", whatever they are:
    // "FLOWER.BMP" ends as "FLOWER.sys" and "abc" becomes just "sys". A source shorter than three
    // characters, or one of the two prompt texts, gives the pattern "*.SYS".
    for (const Case c :
         {Case{"Source File", "*.SYS"}, Case{"C:\\PICS\\FLOWER.BMP", "C:\\PICS\\FLOWER.sys"},
          Case{"abc", "sys"}, Case{"ab", "*.SYS"}, Case{"", "*.SYS"},
          Case{"Select A Bitmap &Or Drag It To The Space Above.", "*.SYS"}}) {
        maker->Src->setText(QString::fromLatin1(c.source));
        answerDialog(std::nullopt);
        maker->Command2->click();
        const platform::FileDialogRequest& request = fakes.fileDialogs.requests.back();
        EXPECT_EQ(request.kind, platform::FileDialogRequest::Kind::Save);
        EXPECT_EQ(request.title, "Select Target File");
        EXPECT_EQ(request.fileName, c.suggested) << c.source;
        EXPECT_EQ(request.filter,
                  "Logo Files (*.SYS)|*.SYS|Bitmap Files (*.BMP)|*.BMP|All Files (*.*)|*.*");
        EXPECT_EQ(request.filterIndex, 1);
        EXPECT_EQ(maker->Targ->text(), c.suggested) << "a cancel puts the suggestion into Targ";
    }
    EXPECT_EQ(fakes.beeper.count, 0);
}

TEST_F(AniForm1Test, TargetPickerRefusesTheSourceItselfButNotAnotherCase) {
    AniForm1* maker = openMaker();
    maker->Src->setText("c:\\pics\\logo.bmp");
    maker->Targ->setText("c:\\pics\\old.sys");
    answerDialog(QStringLiteral("c:\\pics\\logo.bmp"));
    maker->Command2->click();
    EXPECT_EQ(fakes.beeper.count, 1);
    EXPECT_EQ(maker->Targ->text(), "c:\\pics\\old.sys");

    // The names are compared letter by letter, so the same path in capitals counts as another
    // file: it is taken, and the beep count stays at 1.
    answerDialog(QStringLiteral("C:\\PICS\\LOGO.BMP"));
    maker->Command2->click();
    EXPECT_EQ(fakes.beeper.count, 1);
    EXPECT_EQ(maker->Targ->text(), "C:\\PICS\\LOGO.BMP");
}

TEST_F(AniForm1Test, RunAndTestRefuseASourceThatIsNoLogo) {
    // One byte longer than a logo, despite the name. Together with the 129077 bytes used for the
    // picker, this shows that the length must match exactly.
    placeLogo("short.bmp", Bytes(129079));
    fs::create_directories(driveC() / "folder.bmp");
    AniForm1* maker = openMaker();
    maker->Targ->setText("c:\\pics\\out.sys");
    for (const char* source :
         {"Source File", "c:\\pics\\short.bmp", "c:\\folder.bmp", "c:\\pics\\none.bmp", ""}) {
        for (QPushButton* action : {maker->Command3, maker->Command4}) {
            maker->Src->setText(QString::fromLatin1(source));
            // The warning of the previous click is still the last message, so the beep is what
            // proves that this click was refused too.
            const int beeps = fakes.beeper.count;
            action->click();
            EXPECT_EQ(fakes.beeper.count, beeps + 1) << source;
            EXPECT_TRUE(warned()) << source;
            // A refused source leaves Run enabled, unlike a write that fails, which keeps it
            // disabled.
            EXPECT_TRUE(maker->Command3->isEnabled()) << source;
        }
    }
    EXPECT_FALSE(fs::exists(driveC() / "pics/out.sys"));
    EXPECT_FALSE(platform::forms().isOpen<aniForm2>());
    EXPECT_EQ(stored("Source"), "<absent>");
    EXPECT_TRUE(platform::forms().isOpen<AniForm1>());
}

TEST_F(AniForm1Test, RunWritesTheTargetAndHandsItToTheMainWindow) {
    const std::string source = placeLogo("logo.bmp");
    mainWindow()->Label1->setCaption(QString::fromStdString(source));
    AniForm1* maker = openMaker();
    EXPECT_EQ(maker->Src->text(), QString::fromStdString(source));
    maker->Targ->setText("c:\\pics\\logo.sys");
    maker->Spin->setValue(240);
    platform::setCheckValue(maker->Check1, 1);
    // Drops anything reported so far, so that the check after Run sees only the messages of Run
    // itself.
    fakes.messageBoxes.texts.clear();

    maker->Command3->click();
    EXPECT_FALSE(platform::forms().isOpen<AniForm1>());
    EXPECT_EQ(mainWindow()->Label1->caption(), "c:\\pics\\logo.sys");
    EXPECT_TRUE(fakes.messageBoxes.texts.empty());
    EXPECT_EQ(fakes.beeper.count, 0);

    Bytes expected = sampleLogo();
    expected[50] = 240;
    expected[51] = 0;
    // Only the bytes from 1078 on are renumbered. A value v from 240 to 255 becomes 240 + 255 - v,
    // so 240 turns into 255 and 250 into 245; lower values stay.
    vantrel::logo::flip(std::span(expected).subspan(1078), 240);
    EXPECT_EQ(readBytes(driveC() / "pics/logo.sys"), expected);
    // The source keeps its bytes, since the target is another file.
    EXPECT_EQ(readBytes(driveC() / "pics/logo.bmp"), sampleLogo());
    EXPECT_EQ(stored("Source"), source);
    EXPECT_EQ(stored("Target"), "c:\\pics\\logo.sys");
    EXPECT_EQ(stored("Starting Entry"), "240");
    EXPECT_EQ(stored("Reverse Palette"), "1");

    platform::testing::processDeferredDeletes();
    AniForm1* again = openMaker();
    EXPECT_EQ(again->Src->text(), "c:\\pics\\logo.sys");
    EXPECT_EQ(again->Targ->text(), "c:\\pics\\logo.sys");
    EXPECT_EQ(again->Spin->value(), 240);
    EXPECT_EQ(again->Strt->text(), " 240");
    EXPECT_EQ(platform::checkValue(again->Check1), 1);

    // Source and target are now the same file. Flipping twice at the same start gives each value
    // back, as 495 - (495 - v) is v, so only the starting entry in byte 50 still differs from the
    // sample.
    again->Command3->click();  // in place, reversed again: the pixels come back
    Bytes restored = sampleLogo();
    restored[50] = 240;
    EXPECT_EQ(readBytes(driveC() / "pics/logo.sys"), restored);
}

// Writes fail with EFBIG beyond `bytes`, as on a full disk, while it lives.
class FileSizeLimit {
public:
    // By default SIGXFSZ ends the process when a write crosses the limit. Ignored, it lets the
    // write fail with EFBIG, which the program can report.
    explicit FileSizeLimit(rlim_t bytes) : oldHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limited = old_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without special rights.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // The limit is lifted before the old handler returns, so that no write can meet the limit
    // while the signal is no longer ignored.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int);
};

TEST_F(AniForm1Test, RunToATargetThatCannotBeWrittenShowsTheFailureAndStaysDisabledUntilReloaded) {
    const std::string source = placeLogo("logo.bmp");
    // A folder that is not empty stands where the target should go, so no file can replace it.
    fs::create_directories(driveC() / "pics/taken.sys/inside");
    struct Case {
        const char* target;
        int number;
        bool diskFull;
    };
    // A missing folder and a file used as a folder both give 76, a target that is itself a folder
    // gives 75, and running out of space gives 61.
    for (const Case c :
         {Case{"c:\\nowhere\\out.sys", 76, false}, Case{"c:\\pics\\logo.bmp\\out.sys", 76, false},
          Case{"c:\\pics\\taken.sys", 75, false}, Case{"c:\\pics\\full.sys", 61, true}}) {
        AniForm1* maker = openMaker();
        maker->Src->setText(QString::fromStdString(source));
        maker->Targ->setText(QString::fromLatin1(c.target));
        {
            // Left empty for rows without a full disk. The inner block lifts the limit right after
            // the click, so that it touches nothing but Run. At 65536 bytes it stops the
            // 129078-byte target about half way.
            std::optional<FileSizeLimit> full;
            if (c.diskFull) full.emplace(64 * 1024);
            maker->Command3->click();
        }
        EXPECT_TRUE(failedWith(c.number, c.target));
        EXPECT_FALSE(warned()) << c.target;
        EXPECT_TRUE(platform::forms().isOpen<AniForm1>()) << c.target;
        EXPECT_FALSE(maker->Command3->isEnabled()) << c.target;
        EXPECT_EQ(maker->Targ->text(), c.target);
        EXPECT_EQ(stored("Target"), "<absent>") << "no setting is written";
        maker->Close->click();
        platform::testing::processDeferredDeletes();
    }
    EXPECT_TRUE(fs::is_directory(driveC() / "pics/taken.sys/inside"));
    // The write that broke off leaves no partial file under the target's name.
    EXPECT_FALSE(fs::exists(driveC() / "pics/full.sys"));
    EXPECT_EQ(readBytes(driveC() / "pics/logo.bmp"), sampleLogo());

    // Run is enabled again only in a newly opened window.
    AniForm1* reloaded = openMaker();
    EXPECT_TRUE(reloaded->Command3->isEnabled());
    reloaded->Src->setText(QString::fromStdString(source));
    reloaded->Targ->setText("c:\\pics\\out.sys");
    reloaded->Command3->click();
    EXPECT_FALSE(platform::forms().isOpen<AniForm1>());
    EXPECT_TRUE(fs::exists(driveC() / "pics/out.sys"));
}

TEST_F(AniForm1Test, SettingsThatCannotBeStoredAreTheNumberedFailure) {
    const std::string source = placeLogo("logo.bmp");
    mainWindow()->Label1->setCaption(QString::fromStdString(source));
    AniForm1* maker = openMaker();
    maker->Targ->setText("c:\\pics\\out.sys");
    // A plain file takes the place of the settings folder, so the folder can neither be used nor
    // made.
    fs::remove_all(home() / "config/vantrel");
    writeFile(home() / "config/vantrel", "a file where the settings folder belongs");
    const std::string settingsFolder = (home() / "config/vantrel").string();

    maker->Command4->click();
    EXPECT_TRUE(failedWith(76, settingsFolder));
    // The settings are stored before the viewer opens, so a failure there keeps it closed.
    EXPECT_FALSE(platform::forms().isOpen<aniForm2>());

    maker->Command3->click();
    EXPECT_TRUE(failedWith(76, settingsFolder));
    EXPECT_TRUE(platform::forms().isOpen<AniForm1>());
    EXPECT_FALSE(maker->Command3->isEnabled());
    // The main window gets the new file name only when everything has succeeded, so it still shows
    // the source.
    EXPECT_EQ(mainWindow()->Label1->caption(), QString::fromStdString(source));
    EXPECT_EQ(fakes.messageBoxes.texts.size(), 2u);
}

// As the main window does: the failure is shown once per opening and the design values stand.
TEST_F(AniForm1Test, AnUnreadableStoreIsReportedAndTheMakerOpensWithItsDesignValues) {
    // Storing a value first creates the settings file, which then gives way to a folder of the
    // same name that cannot be read as a file. The value "c:\stored.sys" must not turn up in Targ
    // below.
    store("Target", "c:\\stored.sys");
    const fs::path file = home() / "config/vantrel/settings";
    fs::remove(file);
    fs::create_directories(file);
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        AniForm1* maker = openMaker();
        ASSERT_NE(maker, nullptr);
        EXPECT_TRUE(failedWith(75, file.string()));
        // The count grows by exactly one with each opening, so the failure is neither repeated nor
        // left out the second time.
        EXPECT_EQ(fakes.messageBoxes.texts.size(), std::size_t(opening));
        EXPECT_EQ(maker->Src->text(), kMainPrompt);
        EXPECT_EQ(maker->Targ->text(), "Target File");
        EXPECT_EQ(maker->Spin->value(), 236);
        EXPECT_EQ(platform::checkValue(maker->Check1), 0);
        maker->Close->click();
        platform::testing::processDeferredDeletes();
    }
}

TEST_F(AniForm1Test, TargetTextIsUsedAsItStands) {
    const std::string source = placeLogo("logo.bmp");
    const fs::path before = fs::current_path();
    // The untouched text "Target File" is a relative name and is resolved against the current
    // folder. That folder is switched to the test's home for the click and put back afterwards, as
    // it belongs to the whole process.
    fs::current_path(home());
    AniForm1* maker = openMaker();
    maker->Src->setText(QString::fromStdString(source));
    maker->Command3->click();
    fs::current_path(before);
    EXPECT_EQ(fs::file_size(home() / "Target File"), 129078u);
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

    maker->Spin->setValue(200);
    maker->Src->setText("c:\\pics\\other.bmp");
    placeLogo("other.bmp");
    maker->Command4->click();
    // The second Test finds the open viewer and does not load the new source: the title still
    // names the first one and there is still one temporary file. The settings are stored all the
    // same.
    EXPECT_EQ(platform::forms().find<aniForm2>(), viewer);
    EXPECT_EQ(stored("Starting Entry"), "200");
    EXPECT_EQ(stored("Source"), "c:\\pics\\other.bmp");
    EXPECT_EQ(viewer->windowTitle(), QString::fromStdString(source) + "  -  Click Image to Close");
    EXPECT_EQ(temporaryFiles().size(), 1u);
    EXPECT_TRUE(fakes.messageBoxes.texts.empty());
}

TEST_F(AniForm1Test, ViewerThatFailsToLoadIsNotShownAndLeavesNothingBehind) {
    // The length is right, so the maker's own check lets it pass, and the failure comes from the
    // viewer when it reads the zeros as a picture.
    const std::string noPicture = placeLogo("zeros.bmp", Bytes(129078));
    AniForm1* maker = openMaker();
    // Counted before the click, so that a timer left over by the failed viewer would show as a
    // difference.
    const int timers = fakes.clock.activeTimers();
    maker->Src->setText(QString::fromStdString(noPicture));
    maker->Command4->click();
    EXPECT_TRUE(failedWith(75, "cannot be read as a picture"));
    EXPECT_FALSE(platform::forms().isOpen<aniForm2>());
    EXPECT_TRUE(temporaryFiles().empty());
    EXPECT_EQ(fakes.clock.activeTimers(), timers);

    // The temporary folder now names a path that does not exist, so even a valid logo fails when
    // the viewer makes its temporary file.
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
    Bytes block{0, 249, 250, 252, 255};
    maker->Flip(block);
    // Values from 250 up are mirrored within 250 to 255: v becomes 250 + 255 - v, so 250 and 255
    // change places and 252 becomes 253. 0 and 249 lie below the start and stay.
    EXPECT_EQ(block, (Bytes{0, 249, 255, 253, 250}));
}

}  // namespace
