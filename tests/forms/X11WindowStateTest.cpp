// SPDX-License-Identifier: GPL-3.0-or-later
// Runs in a real X server (see CMakeLists.txt): the states are read back from the server.
#include "platform/forms/Form.h"
#include "X11Properties.h"

#include <QGuiApplication>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::IsSupersetOf;
using ::testing::Not;

std::vector<std::string> netWmStates(const QWidget& window) {
    return x11::atomsOf(window, "_NET_WM_STATE");
}

platform::FormDesign design(platform::Border border, bool inTaskbar) {
    platform::FormDesign d{QStringLiteral("Probe"), border, {3000, 1500}};
    d.showInTaskbar = inTaskbar;
    return d;
}

// Qt writes its own states when it maps a window; ours must outlast that, and Qt's must stay.
TEST(X11WindowState, UnlistedWindowsSkipTaskbarAndPagerBesideQtsOwnStates) {
    for (const platform::Border border :
         {platform::Border::FixedDialog, platform::Border::None, platform::Border::FixedToolWindow}) {
        platform::Form unlisted(design(border, false));
        // Makes Qt set a state of its own, the modal one, so the check can tell whether the skip
        // states were added to it or replaced it. It has to be set before the window is shown.
        unlisted.setWindowModality(Qt::ApplicationModal);
        unlisted.show();
        EXPECT_THAT(netWmStates(unlisted),
                    IsSupersetOf(
                        {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_MODAL"}))
            << int(border);
    }
}

// A borderless window has no frame to ask the window manager about; the splash would wait for
// the round trips.
TEST(X11WindowState, CentringABorderlessWindowSendsTheServerNothing) {
    platform::Form borderless(design(platform::Border::None, false));
    const unsigned int before = xcb_no_operation(x11::connection()).sequence;
    borderless.centre();
    EXPECT_EQ(xcb_no_operation(x11::connection()).sequence, before + 1);
}

TEST(X11WindowState, ListedWindowsKeepTheirPlace) {
    platform::Form listed(design(platform::Border::FixedSingle, true));
    listed.show();
    EXPECT_THAT(netWmStates(listed), AllOf(Not(Contains("_NET_WM_STATE_SKIP_TASKBAR")),
                                           Not(Contains("_NET_WM_STATE_SKIP_PAGER"))));
}

}  // namespace
