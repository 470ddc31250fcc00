// SPDX-License-Identifier: GPL-3.0-or-later
// Runs in a real X server under openbox (see CMakeLists.txt): the clicks are the server's, and the
// stacking is the window manager's.
#include "ChildProcess.h"
#include "InstallerFixture.h"

#include "install/Form1.h"
#include "install/Form2.h"
#include "install/Form3.h"
#include "install/message.h"

#include <QGuiApplication>
#include <QWindow>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

xcb_connection_t* connection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// The managed windows from bottom to top, as the window manager announces them.
std::vector<xcb_window_t> stackingOrder() {
    xcb_connection_t* c = connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const char name[] = "_NET_CLIENT_LIST_STACKING";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr), &free);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> list(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1024), nullptr),
        &free);
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
    return {windows, windows + xcb_get_property_value_length(list.get()) / sizeof(xcb_window_t)};
}

qsizetype levelOf(const QWidget& window) {
    const std::vector<xcb_window_t> order = stackingOrder();
    const auto at = std::find(order.begin(), order.end(), static_cast<xcb_window_t>(window.winId()));
    return at == order.end() ? -1 : at - order.begin();
}

// Counts the presses that reach the backdrop's native window, so that a test waits for its click to
// arrive.
class PressCounter final : public QObject {
public:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) ++presses;
        return false;
    }
    int presses = 0;
};

class BackdropStackingTest : public InstallerFixture {
protected:
    // A click of the real pointer on the backdrop, away from its title; waits until it arrived.
    void clickBackdrop(install::Form3& backdrop) {
        const int before = counter_.presses;
        const QPoint spot = backdrop.mapToGlobal(QPoint(20, backdrop.height() - 20));
        const ChildResult clicked =
            runChild(ChildRun(VANTREL_XDOTOOL, {"mousemove", std::to_string(spot.x()),
                                                std::to_string(spot.y()), "click", "1"}));
        ASSERT_EQ(clicked.exitCode, 0) << clicked.errorOutput;
        ASSERT_TRUE(QTest::qWaitFor([&] { return counter_.presses > before; }, 60000));
        QCoreApplication::processEvents();
    }

    // The window shows above the backdrop, and stays there after a click on the backdrop.
    void expectAboveTheBackdropAfterAClick(install::Form3& backdrop, QWidget* window) {
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 60000));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return levelOf(*window) >= 0 && levelOf(backdrop) >= 0; }, 60000));
        EXPECT_GT(levelOf(*window), levelOf(backdrop)) << "before the click";
        clickBackdrop(backdrop);
        EXPECT_GT(levelOf(*window), levelOf(backdrop)) << "after the click";
        EXPECT_FALSE(backdrop.isActiveWindow());
    }

    PressCounter counter_;
};

TEST_F(BackdropStackingTest, AClickOnTheBackdropLeavesEachInstallerWindowAboveIt) {
    startAndChoose(QStringLiteral("c:\\Vantrel"));
    auto* backdrop = platform::forms().find<install::Form3>();
    ASSERT_NE(backdrop, nullptr);
    backdrop->windowHandle()->installEventFilter(&counter_);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(backdrop, 60000));

    SCOPED_TRACE("destination");
    expectAboveTheBackdropAfterAClick(*backdrop, platform::forms().find<install::Form1>());

    platform::forms().find<install::Form1>()->Command1->click();
    SCOPED_TRACE("installation");
    expectAboveTheBackdropAfterAClick(*backdrop, platform::forms().find<install::Form2>());

    advance(2000);
    SCOPED_TRACE("completion");
    expectAboveTheBackdropAfterAClick(*backdrop, platform::forms().find<install::message>());
}

}  // namespace
