// SPDX-License-Identifier: GPL-3.0-or-later
// Runs in a real X server (see CMakeLists.txt): the states are read back from the server.
#include "platform/forms/Form.h"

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

std::vector<std::string> netWmStates(const QWidget& window) {
    const std::string property = "_NET_WM_STATE";
    const auto name = owned(xcb_intern_atom_reply(
        connection(), xcb_intern_atom(connection(), 0, uint16_t(property.size()), property.data()),
        nullptr));
    const auto states = owned(xcb_get_property_reply(
        connection(),
        xcb_get_property(connection(), 0, xcb_window_t(window.winId()), name->atom, XCB_ATOM_ATOM, 0, 64),
        nullptr));
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(states.get()));
    std::vector<std::string> names;
    for (uint32_t i = 0; i < states->value_len; ++i) names.push_back(atomName(atoms[i]));
    return names;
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
    const unsigned int before = xcb_no_operation(connection()).sequence;
    borderless.centre();
    EXPECT_EQ(xcb_no_operation(connection()).sequence, before + 1);
}

TEST(X11WindowState, ListedWindowsKeepTheirPlace) {
    platform::Form listed(design(platform::Border::FixedSingle, true));
    listed.show();
    EXPECT_THAT(netWmStates(listed), AllOf(Not(Contains("_NET_WM_STATE_SKIP_TASKBAR")),
                                           Not(Contains("_NET_WM_STATE_SKIP_PAGER"))));
}

}  // namespace
