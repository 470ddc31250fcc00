// SPDX-License-Identifier: GPL-3.0-or-later
// Runs in a real X server under openbox (see CMakeLists.txt): the window manager's frame is real.
#include "platform/forms/Form.h"
#include "platform/forms/MessageBoxWindow.h"
#include "platform/forms/Twips.h"

#include <QGuiApplication>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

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

xcb_connection_t* connection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

template <typename T>
std::unique_ptr<T, decltype(&std::free)> owned(T* reply) {
    return {reply, &std::free};
}

std::string atomName(xcb_atom_t atom) {
    const auto reply =
        owned(xcb_get_atom_name_reply(connection(), xcb_get_atom_name(connection(), atom), nullptr));
    return {xcb_get_atom_name_name(reply.get()), std::size_t(xcb_get_atom_name_name_length(reply.get()))};
}

// What the window manager lets the user do with the window: the buttons it puts on its title bar.
std::vector<std::string> allowedActions(const QWidget& window) {
    const std::string property = "_NET_WM_ALLOWED_ACTIONS";
    const auto name = owned(xcb_intern_atom_reply(
        connection(), xcb_intern_atom(connection(), 0, uint16_t(property.size()), property.data()),
        nullptr));
    const auto actions = owned(xcb_get_property_reply(
        connection(),
        xcb_get_property(connection(), 0, xcb_window_t(window.winId()), name->atom, XCB_ATOM_ATOM, 0, 64),
        nullptr));
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(actions.get()));
    std::vector<std::string> names;
    for (uint32_t i = 0; i < actions->value_len; ++i) names.push_back(atomName(atoms[i]));
    return names;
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
