// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramFixture.h"

#include "platform/process/ChildProgram.h"
#include "platform/process/ChildWaiting.h"
#include "platform/base/Failure.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Handlers.h"
#include "platform/forms/MessageBoxWindow.h"
#include "platform/forms/TerminationSignals.h"
#include "platform/forms/Twips.h"

#include <QAccessible>
#include <QApplication>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>

namespace {

// Tests the platform layer's windows, controls, handlers, signals and child waits, many of them
// through this small window, which counts what happens to it. The static counters outlive a
// window, so the FormsTest constructor resets them before each test and registers Probe, which has
// to be done before a test asks forms() for it. Time moves when a test calls advance(), except on
// a worker thread, which goes by the steady clock. Work that is posted or deferred needs a turn of
// the event loop, so several tests check the state both before and after processEvents().
struct Probe : platform::Form {
    static constexpr platform::FormName formName{"Probe"};
    static inline int loads = 0;
    static inline int closeHandlings = 0;
    // Has to be set before show(), which is what runs Form_Load.
    static inline bool failLoad = false;

    Probe() : Form({QStringLiteral("Probe"), platform::Border::FixedSingle, {3000, 1500}}) {
        // "design" is the text that a newly made window has to show again after a user's typing
        // was unloaded with the old one.
        field = platform::makeTextBox(client(), QStringLiteral("design"), {0, 0, 1500, 285});
        accept = platform::makeButton(client(), QStringLiteral("&Accept"), {0, 600, 1500, 375});
        other = platform::makeButton(client(), QStringLiteral("&Other"), {1500, 600, 1500, 375});
        setDefaultButton(accept);
        // Connected without a context object, so the connection lasts as long as the button, which
        // must not outlive this Probe.
        QObject::connect(accept, &QPushButton::clicked, [this] { ++accepted; });
    }
    void Form_Load() override {
        // Counted before the throw, so a load that fails counts too.
        ++loads;
        if (failLoad) throw platform::Failure(platform::FailureCode::FileNotFound, "x");
    }
    void closeBoxPressed() override {
        // Counts the call and then leaves the closing to the base class.
        ++closeHandlings;
        Form::closeBoxPressed();
    }
    QLineEdit* field;
    QPushButton* accept;
    QPushButton* other;
    // Belongs to the window, unlike the static counters, so it starts at 0 with each new Probe.
    int accepted = 0;
};

class FormsTest : public ProgramFixture {
protected:
    // GoogleTest builds a new fixture for each test, so this runs every time and no count carries
    // over from the test before.
    FormsTest() {
        Probe::loads = Probe::closeHandlings = 0;
        Probe::failLoad = false;
        platform::forms().registerForm<Probe>();
    }
};

// Halves are rounded towards minus infinity: 9600 - 6001 = 3599 gives 1799.5 and so 1799, while
// 6000 - 6005 = -5 gives -2.5 and so -3. Integer division would give -2 there, as it rounds
// towards zero.
TEST(CentringRule, HalvesInSinglePrecisionAndRoundsDown) {
    struct Case {
        int screen, window, expected;
    };
    for (const Case c : {Case{9600, 6000, 1800}, Case{9600, 6001, 1799}, Case{6000, 6005, -3},
                         Case{100, 105, -3}, Case{100, 104, -2}, Case{0, 0, 0}})
        EXPECT_EQ(platform::centredOffset(c.screen, c.window), c.expected)
            << c.screen << " - " << c.window;
}

TEST_F(FormsTest, ShowCreatesOnceAndRaisesAnOpenWindow) {
    Probe* shown = platform::forms().show<Probe>();
    ASSERT_NE(shown, nullptr);
    shown->field->setText("typed");
    // The same pointer and a single load show that the second call reused the open window.
    EXPECT_EQ(platform::forms().show<Probe>(), shown);
    EXPECT_EQ(Probe::loads, 1);
    EXPECT_TRUE(shown->isVisible());
}

TEST_F(FormsTest, UnloadedWindowComesBackWithItsDesignValues) {
    platform::forms().show<Probe>()->field->setText("typed");
    platform::forms().find<Probe>()->unload();
    // The window is gone from forms() as soon as it is unloaded, before the deferred deletes have
    // run.
    EXPECT_EQ(platform::forms().find<Probe>(), nullptr);
    platform::testing::processDeferredDeletes();
    EXPECT_EQ(platform::forms().show<Probe>()->field->text(), "design");
    EXPECT_EQ(Probe::loads, 2);
}

TEST_F(FormsTest, FailedLoadLeavesNoWindowAndPassesTheFailureOn) {
    Probe::failLoad = true;
    // The failure must reach the caller of show(), and the window whose load failed must not stay
    // registered as open.
    EXPECT_THROW(platform::forms().show<Probe>(), platform::Failure);
    EXPECT_FALSE(platform::forms().isOpen<Probe>());
}

TEST_F(FormsTest, NamingAnUnregisteredWindowEndsTheProgramWithItsName) {
    constexpr platform::FormName unregistered{"NotYetBuilt"};
    // EXPECT_DEATH runs its statement in a child process and matches the text against that child's
    // error output, so the test program itself lives on for the second check.
    EXPECT_DEATH(platform::forms().show(unregistered), "No window named NotYetBuilt");
    EXPECT_DEATH(platform::forms().find(unregistered), "No window named NotYetBuilt");
}

TEST_F(FormsTest, CloseBoxUnloadsButEndSkipsCloseHandling) {
    // close() goes through closeBoxPressed and counts once. The end() further down closes the
    // second window without it, so the count stays at 1.
    platform::forms().show<Probe>()->close();
    EXPECT_EQ(Probe::closeHandlings, 1);
    EXPECT_FALSE(platform::forms().isOpen<Probe>());

    platform::forms().show<Probe>();
    platform::forms().end();
    EXPECT_EQ(Probe::closeHandlings, 1);
    EXPECT_TRUE(platform::forms().openNames().empty());
}

// The type follows the border; only a fixed dialog off the taskbar becomes a dialog.
// The classic style makes the menu bar's overflow icon only when it is needed; it is still the
// "Windows" style's own.
TEST_F(FormsTest, AMenuBarsOverflowButtonShowsTheWindowsStylesIcon) {
    QMenuBar bar;
    // This is Qt's internal object name for the button, so a Qt that names it otherwise stops the
    // test at the assertion below.
    const auto* overflow = bar.findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_NE(overflow, nullptr);
    // The caller owns the style that the factory returns, hence the unique_ptr.
    const std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    const QIcon expected = windows->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    // QIcon has no comparison of its own, so the sizes and the drawn pixels are compared instead.
    EXPECT_EQ(overflow->icon().availableSizes(), expected.availableSizes());
    EXPECT_EQ(overflow->icon().pixmap(16, 10).toImage(), expected.pixmap(16, 10).toImage());
}

TEST_F(FormsTest, WindowTypeFollowsTheBorder) {
    using platform::Border;
    struct Case {
        Border border;
        bool inTaskbar;
        Qt::WindowType type;
    };
    // The taskbar setting makes no difference to a FixedToolWindow, but turns a FixedDialog from
    // Qt::Dialog into Qt::Window.
    for (const Case c :
         {Case{Border::FixedToolWindow, false, Qt::Tool}, Case{Border::FixedToolWindow, true, Qt::Tool},
          Case{Border::FixedDialog, false, Qt::Dialog}, Case{Border::FixedDialog, true, Qt::Window},
          Case{Border::None, false, Qt::Window}, Case{Border::FixedSingle, false, Qt::Window},
          Case{Border::Sizable, true, Qt::Window}}) {
        platform::FormDesign design{QStringLiteral("Probe"), c.border, {3000, 1500}};
        design.showInTaskbar = c.inTaskbar;
        // Built directly from the design, without forms() and without being shown, since the type
        // is fixed by then.
        const platform::Form form(design);
        EXPECT_EQ(form.windowType(), c.type) << int(c.border) << " listed: " << c.inTaskbar;
    }
}

TEST_F(FormsTest, EnterPressesTheDefaultButtonFromATextBoxUnlessItIsDisabled) {
    Probe* probe = platform::forms().show<Probe>();
    // sendEvent delivers at once and does not take ownership, so one event on the stack can be
    // sent twice.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(probe->field, &enter);
    EXPECT_EQ(probe->accepted, 1);
    probe->accept->setEnabled(false);
    QApplication::sendEvent(probe->field, &enter);
    // Still 1: the disabled default button was not pressed by the second Enter.
    EXPECT_EQ(probe->accepted, 1);
}

// The default button shows its frame whenever the focus is on no other button, as on Windows 95;
// a focused button takes the frame from it, and gives it back when the focus moves on.
TEST_F(FormsTest, TheDefaultFrameIsOnTheFocusedButtonOrElseOnTheDefaultButton) {
    struct Case {
        const char* steps;  // focus moves: f field, a accept, o other, d deactivate the window
        bool acceptFramed, otherFramed;
    };
    // In "of" the focus goes to other and on to the field, so the frame returns to accept. In "od"
    // the window is deactivated while other has the focus, and other keeps the frame.
    for (const Case c : {Case{"f", true, false}, Case{"af", true, false}, Case{"a", true, false},
                         Case{"o", false, true}, Case{"of", true, false}, Case{"ad", true, false},
                         Case{"od", false, true}, Case{"afd", true, false}}) {
        Probe* probe = platform::forms().show<Probe>();
        QApplication::setActiveWindow(probe);
        // Plays the letters in order. The cast to QWidget* gives the branches a common type, as a
        // line edit and a button have none by themselves.
        for (const char* step = c.steps; *step; ++step) {
            if (*step == 'd')
                QApplication::setActiveWindow(nullptr);
            else
                (*step == 'f'   ? static_cast<QWidget*>(probe->field)
                 : *step == 'a' ? probe->accept
                                : probe->other)
                    ->setFocus(Qt::TabFocusReason);
        }
        EXPECT_EQ(probe->accept->isDefault(), c.acceptFramed) << c.steps;
        EXPECT_EQ(probe->other->isDefault(), c.otherFramed) << c.steps;
        // Lets the next case start with a new window, free of the focus and frame left by this
        // one.
        probe->unload();
    }
}

TEST_F(FormsTest, TimerTicksEveryIntervalWhileEnabled) {
    platform::Timer timer(nullptr, 70);
    int ticks = 0;
    QObject::connect(&timer, &platform::Timer::tick, [&] {
        // Stops the timer from inside its own tick, which must hold back the ticks still due
        // within the same advance.
        if (++ticks == 3) timer.setEnabled(false);
    });
    advance(69);
    EXPECT_EQ(ticks, 0);
    advance(1);
    EXPECT_EQ(ticks, 1);
    // Takes the clock to 1070, where 15 intervals of 70 have passed. The ticks at 140 and 210
    // bring the count to 3, and the timer is off for the rest.
    advance(1000);
    EXPECT_EQ(ticks, 3);
}

TEST_F(FormsTest, LabelRaisesChangeOnEveryAssignmentAndHidesAccessMarks) {
    // "&Or" marks an access key and shows as "Or", while "&&" stands for one real "&". caption()
    // gives back the text with its marks.
    platform::Label label(nullptr, QStringLiteral("Select &Or &&"), {0, 0, 900, 255});
    EXPECT_EQ(label.text(), "Select Or &");
    EXPECT_EQ(label.caption(), "Select &Or &&");
    int changes = 0;
    QObject::connect(&label, &platform::Label::Change, [&] { ++changes; });
    label.setCaption("a");
    // The same text again still counts as a change, so the total is 2. The caption set by the
    // constructor came before the connection and is not counted.
    label.setCaption("a");
    EXPECT_EQ(changes, 2);
}

// What a reader gets of a label: its text as shown, markup rendered (as a screen reader has it).
QString readOf(QObject* label) {
    // A label that was not found reads as an empty string, so the comparison in the test fails
    // instead of the program crashing.
    return label ? QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name) : QString();
}

QWidget* shownTip() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Looks for the object name that Qt gives its tip. A hidden tip can still be among the
    // top-level widgets, so visibility is checked too.
    const auto tip = std::find_if(windows.begin(), windows.end(), [](const QWidget* window) {
        return window->isVisible() && window->objectName() == u"qtooltip_label";
    });
    return tip == windows.end() ? nullptr : *tip;
}

// Text from outside, such as the name of a backing file inside a disk image, may look like
// markup: a message box and a label's tip show it as the characters it is.
TEST_F(FormsTest, TextThatLooksLikeMarkupIsShownAsItsCharacters) {
    const QString markup = QStringLiteral("<h1>base.img</h1><a href=\"http://example.org/\">open</a>");
    const std::unique_ptr<QMessageBox> box = platform::desktopMessageBox(markup);
    // Compared as std::string so that a failure prints readable text.
    EXPECT_EQ(readOf(box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))).toStdString(),
              markup.toStdString());

    platform::Label path(nullptr, markup, {0, 0, 900, 255});
    path.elideInTheMiddle();
    path.show();
    // Stands in for the mouse resting on the label, so the tip appears without a wait. The same
    // event is sent again below for the second caption.
    QHelpEvent hovered(QEvent::ToolTip, QPoint(1, 1), path.mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(&path, &hovered);
    EXPECT_EQ(readOf(shownTip()).toStdString(), markup.toStdString());
    QToolTip::hideText();

    // A path's blanks do not wrap it.
    path.setCaption(QStringLiteral("c:\\My Pictures\\Holidays 2026\\Summer at the lake\\sunset.bmp"));
    QApplication::sendEvent(&path, &hovered);
    ASSERT_NE(shownTip(), nullptr);
    // Less than two lines of text high means that the path stayed on one line.
    EXPECT_LT(shownTip()->sizeHint().height(), 2 * shownTip()->fontMetrics().height());
    QToolTip::hideText();
}

TEST_F(FormsTest, UncaughtFailureIsReportedWithNumberAndTheProgramGoesOn) {
    bool after = false;
    platform::runHandler(
        [] { throw platform::Failure(platform::FailureCode::PermissionDenied, "c:\\logo.sys"); });
    platform::runHandler([&] { after = true; });
    // Stops here if there is no message, since the next line reads the first one.
    ASSERT_EQ(fakes.messageBoxes.texts.size(), 1u);
    // PermissionDenied appears as error 70, and the failure's own detail follows the standard
    // words after a colon.
    EXPECT_EQ(fakes.messageBoxes.texts[0], "Run-time error '70':\n\nPermission denied: c:\\logo.sys");
    EXPECT_TRUE(after);
}

TEST_F(FormsTest, StepsThatIgnoreFailuresLetTheNextOneRun) {
    int ran = 0;
    platform::ignoringFailure([] { throw platform::Failure(platform::FailureCode::FileNotFound, ""); });
    // Runs after a step that threw, which shows that the failure did not get out. Nor may it leave
    // a message box.
    platform::ignoringFailure([&] { ++ran; });
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(fakes.messageBoxes.texts.empty());
}

// Only the layer's failures are the steps' to ignore: a fault in the program is reported.
TEST_F(FormsTest, StepsIgnoreTheLayersFailuresOnly) {
    // Both types derive from std::exception, so an ignoringFailure that caught that base class
    // would fail here.
    EXPECT_THROW(platform::ignoringFailure([] { throw std::logic_error("a fault"); }), std::logic_error);
    EXPECT_THROW(platform::ignoringFailure([] { throw std::bad_alloc(); }), std::bad_alloc);
}

TEST_F(FormsTest, TerminationSignalEndsTheProgramThroughTheEventLoop) {
    // Has to come before the raise: by default SIGTERM would end the test program itself.
    platform::endProgramOnTerminationSignals();
    platform::forms().show<Probe>();
    std::raise(SIGTERM);
    EXPECT_TRUE(platform::forms().isOpen<Probe>()) << "nothing happens inside the signal handler";
    // The signal takes effect here, when the event loop turns. The windows close as with end(), so
    // the close handling is not counted.
    QCoreApplication::processEvents();
    EXPECT_TRUE(platform::forms().openNames().empty());
    EXPECT_EQ(Probe::closeHandlings, 0);
}

// The parent sees the signal, once the windows have cleaned up after themselves.
TEST_F(FormsTest, AProgramEndedByASignalEndsByItAfterItsCleanUp) {
    // In this style the child starts the test program afresh and runs this test up to the
    // statement, instead of going on from a fork of a process that already has Qt running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        // The child has to die by the signal itself; if it got as far as std::exit(0), the check
        // would fail. "cleaned up" is written only if no window is open by then.
        EXPECT_EXIT(
            {
                platform::endProgramOnTerminationSignals();
                platform::forms().show<Probe>();
                std::raise(signal);
                QCoreApplication::processEvents();
                if (platform::forms().openNames().empty()) std::fputs("cleaned up\n", stderr);
                platform::endBySignalThatEndedTheProgram();
                std::exit(0);
            },
            testing::KilledBySignal(signal), "cleaned up")
            << signal;
    }
}

}  // namespace

namespace {

// The windows' thread keeps its children's limits on the program's clock (virtual here); a worker
// thread, which has no event loop, keeps them on the steady clock, so that they run out there.
TEST_F(FormsTest, AChildsTimeLimitRunsOutOnAWorkerThreadToo) {
    using namespace std::chrono_literals;
    bool passed = false;
    // The join comes before passed is read, so the two threads do not touch it at the same time.
    std::thread([&] {
        const std::function<bool()> limitPassed = platform::childWaiting().startLimit(1ms);
        std::this_thread::sleep_for(5ms);
        passed = limitPassed();
    }).join();
    EXPECT_TRUE(passed);
    // Nothing has advanced the virtual clock, so on this thread the limit cannot have passed,
    // however long the worker slept.
    EXPECT_FALSE(platform::childWaiting().startLimit(1ms)()) << "the windows' thread waits for the clock";
}

// A handler that waits for a child turns the event loop; a tick that falls due meanwhile would
// run another handler in the middle of it, so it comes once the wait is over: one for all.
TEST_F(FormsTest, ATimerThatFallsDueDuringAChildWaitTicksOnceAfterIt) {
    platform::Timer timer(nullptr, 70);
    int ticks = 0;
    bool waitOver = false;
    QObject::connect(&timer, &platform::Timer::tick, [&] {
        ++ticks;
        EXPECT_TRUE(waitOver) << "a tick ran in the middle of the waiting handler";
    });
    // Queued, so it runs when the wait inside runChild turns the event loop. Advancing by 210
    // makes three intervals of 70 due in the middle of the handler.
    QMetaObject::invokeMethod(
        qApp, [&] { advance(210); }, Qt::QueuedConnection);
    platform::runHandler([&] {
        EXPECT_TRUE(platform::runChild({{"true"}, {}, {}}).succeeded());
        waitOver = true;
    });
    // The handler has returned, but the held tick still needs a turn of the event loop. The three
    // intervals then give one tick, and the next 70 give a second as usual.
    EXPECT_EQ(ticks, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 1);
    advance(70);
    EXPECT_EQ(ticks, 2);
}

// Takes any drag that reaches it, so a drag that ends up refused cannot have been refused here.
struct DropSite : QWidget {
    int entered = 0;
    void dragEnterEvent(QDragEnterEvent* event) override {
        ++entered;
        event->acceptProposedAction();
    }
};

// The window system's drops reach no window while a handler waits: the drop is refused.
TEST_F(FormsTest, ADropDuringAChildWaitIsRefused) {
    DropSite site;
    site.setAcceptDrops(true);
    QMimeData data;
    data.setText(QStringLiteral("x"));
    bool refused = false;
    // Queued for the same reason as the timer's advance above: the drag has to arrive while
    // runChild is waiting.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&site, &enter);
            refused = !enter.isAccepted();
        },
        Qt::QueuedConnection);
    platform::runHandler([&] { EXPECT_TRUE(platform::runChild({{"true"}, {}, {}}).succeeded()); });
    // Zero shows that the event was stopped before it reached the widget, and not merely left
    // unaccepted by it.
    EXPECT_EQ(site.entered, 0);
    EXPECT_TRUE(refused);
}

}  // namespace
