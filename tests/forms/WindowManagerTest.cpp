// SPDX-License-Identifier: GPL-3.0-or-later
// Runs in a real X server under openbox (see CMakeLists.txt): the window manager's frame is real.
#include "platform/forms/Form.h"
#include "platform/forms/MessageBoxWindow.h"
#include "platform/forms/Twips.h"
#include "X11Properties.h"

#include <QGuiApplication>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using x11::atomsOf;
using x11::connection;
using x11::owned;

platform::FormDesign design(platform::Border border) {
    platform::FormDesign d{QStringLiteral("Probe"), border, {4455, 1605}};
    d.controlBox = border != platform::Border::FixedDialog;
    return d;
}

// Waits until Qt knows the frame that the window manager put around the window.
QRect framed(const QWidget& window) {
    for (int tries = 0; tries < 200 && window.frameGeometry() == window.geometry(); ++tries)
        QTest::qWait(10);
    return window.frameGeometry();
}

// The centring rule holds for the outer size that the window manager really gives the window.
TEST(WindowManager, WindowsAreCentredOnTheirRealFrame) {
    using platform::Border;
    const QSize screen = platform::screenTwips();
    for (const Border border :
         {Border::FixedSingle, Border::FixedDialog, Border::Sizable, Border::FixedToolWindow}) {
        platform::Form window(design(border));
        window.centre();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << int(border);
        const QRect frame = framed(window);
        ASSERT_NE(frame, window.geometry()) << "no frame: " << int(border);
        const QPoint expected(
            platform::toPixels(platform::centredOffset(screen.width(), platform::toTwips(frame.width()))),
            platform::toPixels(
                platform::centredOffset(screen.height(), platform::toTwips(frame.height()))));
        EXPECT_EQ(frame.topLeft(), expected)
            << int(border) << ": frame " << frame.width() << " x " << frame.height();
    }
}

// A window centred in its load step but shown only later, after another window was mapped in
// the meantime (a message box in the load step while a timer opens another window), is still
// centred when it first shows.
TEST(WindowManager, AWindowShownLongAfterItsLoadStepIsCentredWhenItShows) {
    platform::Form late(design(platform::Border::FixedSingle));
    late.centre();
    platform::Form meantime(design(platform::Border::FixedDialog));
    meantime.centre();
    meantime.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&meantime));
    framed(meantime);

    late.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&late));
    const QRect frame = framed(late);
    const QSize screen = platform::screenTwips();
    const QPoint expected(
        platform::toPixels(platform::centredOffset(screen.width(), platform::toTwips(frame.width()))),
        platform::toPixels(platform::centredOffset(screen.height(), platform::toTwips(frame.height()))));
    EXPECT_EQ(frame.topLeft(), expected) << frame.width() << " x " << frame.height();
}

// What the window manager lets the user do with the window: the buttons it puts on its title bar.
std::vector<std::string> allowedActions(const QWidget& window) {
    return atomsOf(window, "_NET_WM_ALLOWED_ACTIONS");
}

// A tool window, the installer's message windows, has a close box and neither minimise nor
// maximise button; a plain window keeps its minimise button.
TEST(WindowManager, AToolWindowCanBeClosedButNotMinimisedOrMaximised) {
    using ::testing::AllOf;
    using ::testing::Contains;
    using ::testing::Not;
    platform::FormDesign tool{
        QStringLiteral("Zephalon Setup Message"), platform::Border::FixedToolWindow, {3765, 1740}};
    tool.minButton = tool.maxButton = tool.showInTaskbar = false;
    platform::Form message(tool);
    platform::Form plain(design(platform::Border::FixedSingle));
    for (platform::Form* window : {&message, &plain}) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        framed(*window);
    }
    EXPECT_THAT(allowedActions(message),
                AllOf(Contains("_NET_WM_ACTION_CLOSE"), Not(Contains("_NET_WM_ACTION_MINIMIZE")),
                      Not(Contains("_NET_WM_ACTION_MAXIMIZE_HORZ"))));
    EXPECT_THAT(allowedActions(plain), Contains("_NET_WM_ACTION_MINIMIZE"));
}

xcb_atom_t atom(const std::string& name) {
    const auto reply = owned(xcb_intern_atom_reply(
        connection(), xcb_intern_atom(connection(), 0, uint16_t(name.size()), name.data()), nullptr));
    return reply->atom;
}

constexpr uint32_t motifMinimise = 1U << 3, motifClose = 1U << 5;

// Whether the window's Motif hints offer the window manager a function (closing, minimising).
// Without the functions flag every function is offered; with it, the "all" bit turns the listed
// functions into exceptions.
bool motifOffers(const QWidget& window, uint32_t function) {
    const xcb_atom_t hints = atom("_MOTIF_WM_HINTS");
    const auto reply = owned(xcb_get_property_reply(
        connection(), xcb_get_property(connection(), 0, xcb_window_t(window.winId()), hints, hints, 0, 5),
        nullptr));
    if (!reply || reply->value_len < 2) return true;
    const auto* fields = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    constexpr uint32_t functionsFlag = 1, all = 1;
    if (!(fields[0] & functionsFlag)) return true;
    return bool(fields[1] & all) != bool(fields[1] & function);
}

std::vector<xcb_window_t> children(xcb_window_t window) {
    const auto tree =
        owned(xcb_query_tree_reply(connection(), xcb_query_tree(connection(), window), nullptr));
    const xcb_window_t* first = xcb_query_tree_children(tree.get());
    return {first, first + xcb_query_tree_children_length(tree.get())};
}

xcb_window_t parent(xcb_window_t window) {
    const auto tree =
        owned(xcb_query_tree_reply(connection(), xcb_query_tree(connection(), window), nullptr));
    return tree->parent;
}

struct Placed {
    QRect rect;
    bool mapped;
};

Placed placed(xcb_window_t window) {
    const auto geometry =
        owned(xcb_get_geometry_reply(connection(), xcb_get_geometry(connection(), window), nullptr));
    const auto attributes = owned(xcb_get_window_attributes_reply(
        connection(), xcb_get_window_attributes(connection(), window), nullptr));
    return {QRect(geometry->x, geometry->y, geometry->width, geometry->height),
            attributes->map_state == XCB_MAP_STATE_VIEWABLE};
}

// The buttons that the frame shows right of the caption (openbox's default layout puts them all
// there, the window's icon left of it): its square windows that are mapped.
std::size_t titleBarButtons(const QWidget& window) {
    std::size_t buttons = 0;
    const xcb_window_t frame = parent(xcb_window_t(window.winId()));
    for (const xcb_window_t part : children(frame)) {
        const QRect bar = placed(part).rect;
        for (const xcb_window_t child : children(part)) {
            const Placed button = placed(child);
            buttons += button.mapped && button.rect.width() == button.rect.height() &&
                       button.rect.x() > bar.width() / 2;
        }
    }
    return buttons;
}

struct TitleBar {
    const char* window;
    platform::FormDesign design;
    bool minimise;
    bool maximise;
    bool close;
};

platform::FormDesign titled(const char* caption, platform::Border border, bool controlBox, bool minButton,
                            bool showInTaskbar = true) {
    platform::FormDesign d{QString::fromLatin1(caption), border, {4455, 1605}};
    d.controlBox = controlBox;
    d.minButton = minButton;
    d.maxButton = false;
    d.showInTaskbar = showInTaskbar;
    return d;
}

// Every titled window of both programs, as designed, with the buttons its title bar shows. Openbox
// keeps a close box on every title bar, and the maximise button of a window that has a minimise
// button; where the design has neither, the window manager does not offer them, unless the window
// belongs on the taskbar: typed as a toolbar it would leave it, so openbox keeps its buttons there
// and only the Motif hints leave them out, for the window managers that read them. The Motif hints
// also leave out a close box that the design does not have.
TEST(WindowManager, EveryTitleBarHasTheButtonsOfItsDesign) {
    using platform::Border;
    const TitleBar table[] = {
        {"vantrel Form1", titled("Zephalon Vantrel 32-bit", Border::FixedSingle, true, true), true, false,
         true},
        {"Make Logo From Picture", titled("Make Logo", Border::FixedSingle, true, true), true, false,
         true},
        {"Boot Preview", titled("Boot Preview", Border::FixedSingle, true, true), true, false, true},
        {"Choose Drive C:", titled("Choose Drive C:", Border::FixedSingle, true, false), false, false,
         true},
        {"Form6", titled("Message", Border::FixedDialog, true, false), false, false, true},
        {"vantrel Form2", titled("Configuration", Border::FixedSingle, true, false), false, false, true},
        {"vantrel Form4", titled("Help", Border::FixedDialog, true, false, false), false, false, true},
        {"info", titled("Information...", Border::FixedSingle, true, false), false, false, true},
        {"AniForm1", titled("Animatation Maker", Border::FixedSingle, false, false), false, false, false},
        {"aniForm2", titled("Test", Border::FixedToolWindow, true, false, false), false, false, true},
        {"install Form4", titled("Zephalon Setup", Border::FixedDialog, false, false, false), false, false,
         false},
        {"install Form1", titled("Vantrel 32 Setup", Border::Sizable, false, false), false, false, false},
        {"install Form2", titled("Installing...", Border::FixedDialog, false, false, false), false, false,
         false},
        {"message", titled("Zephalon Setup Message", Border::FixedToolWindow, true, false, false), false,
         false, true},
    };
    for (const TitleBar& row : table) {
        platform::Form window(row.design);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << row.window;
        framed(window);
        const std::vector<std::string> actions = allowedActions(window);
        const auto allows = [&](const char* action) {
            return std::find(actions.begin(), actions.end(), action) != actions.end();
        };
        const std::vector<std::string> types = atomsOf(window, "_NET_WM_WINDOW_TYPE");
        const bool toolbar =
            std::find(types.begin(), types.end(), "_NET_WM_WINDOW_TYPE_TOOLBAR") != types.end();
        const bool onTaskbar = row.design.showInTaskbar;
        EXPECT_EQ(toolbar, !onTaskbar && !row.minimise) << row.window << ": taskbars leave toolbars out";
        EXPECT_EQ(motifOffers(window, motifMinimise), row.minimise) << row.window;
        EXPECT_EQ(motifOffers(window, motifClose), row.close) << row.window;
        if (row.close) {
            EXPECT_TRUE(allows("_NET_WM_ACTION_CLOSE")) << row.window;
        }
        if (onTaskbar && !row.minimise) continue;  // openbox keeps its buttons on such a window
        EXPECT_EQ(allows("_NET_WM_ACTION_MINIMIZE"), row.minimise) << row.window;
        EXPECT_EQ(allows("_NET_WM_ACTION_MAXIMIZE_HORZ"), row.maximise) << row.window;
        if (!row.minimise) {
            EXPECT_EQ(titleBarButtons(window), 1U) << row.window << ": the close box only";
        }
    }
}

// A short text must not cut the caption: the box is as wide as its title bar needs.
TEST(WindowManager, AMessageBoxIsWideEnoughForItsCaption) {
    QCoreApplication::setApplicationName(QStringLiteral("Zephalon Vantrel 32"));
    const std::unique_ptr<QMessageBox> box = platform::desktopMessageBox(QStringLiteral("x"));
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    QFont captionFont = box->font();
    captionFont.setBold(true);
    const int caption = QFontMetrics(captionFont).horizontalAdvance(box->windowTitle());
    EXPECT_GE(box->width(), caption + 4 * QFontMetrics(captionFont).height()) << box->width();
    EXPECT_GE(box->width(), platform::titleBarWidth(box->windowTitle(), *box));
}

}  // namespace
