// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/X11WindowState.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

namespace platform {

namespace {

// Talks to the X server over Qt's own xcb connection, to learn the frame around a window and to
// mark a window as left off the taskbar and pager. Both public functions give up without a
// connection, then take the native window from winId() and look up atoms by name. The helpers that
// read block until the server replies, and a failed request comes back as an empty value, not as
// an error. The window manager is asked for extents only when the window does not carry them yet.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
// xcb hands over replies as malloc'ed memory, so they must go to free() and not to delete.
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_atom_t internAtom(xcb_connection_t* connection, std::string_view name) {
    // The 0 lets the server create a name it does not know, so XCB_ATOM_NONE comes back only when
    // the request itself fails.
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data());
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::vector<xcb_atom_t> atomList(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    // The length counts 32-bit units, so at most 1024 atoms are read.
    const auto cookie = xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024);
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
    // A property that is not set answers with type none, so this test covers that case too.
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32) return {};
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    return {atoms, atoms + reply->value_len};
}

// The offscreen platform answers as an X11 one too, without a connection or X windows.
xcb_connection_t* xcbConnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window) {
    // The root is asked for through the window itself, so it is the root of the screen the window
    // is on.
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    return tree ? tree->root : xcb_window_t(XCB_WINDOW_NONE);
}

bool offers(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t feature) {
    const std::vector<xcb_atom_t> supported =
        atomList(connection, root, internAtom(connection, "_NET_SUPPORTED"));
    return std::find(supported.begin(), supported.end(), feature) != supported.end();
}

// _NET_FRAME_EXTENTS holds left, right, top and bottom.
std::optional<QMargins> readExtents(xcb_connection_t* connection, xcb_window_t window,
                                    xcb_atom_t property) {
    const auto cookie = xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 4);
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 || reply->value_len != 4)
        return std::nullopt;
    const auto* sides = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // QMargins takes left, top, right, bottom, so the middle two change places: 1, 2, 30, 4
    // becomes left 1, top 30, right 2, bottom 4.
    return QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]));
}

void askForExtents(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                   xcb_atom_t request) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    // The event goes to the root window, where the window manager listens with these masks; the
    // window it concerns travels inside the message.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

}  // namespace

std::optional<QMargins> frameExtents(QWidget& window) {
    xcb_connection_t* connection = xcbConnection();
    if (!connection) return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t extents = internAtom(connection, "_NET_FRAME_EXTENTS");
    if (const std::optional<QMargins> known = readExtents(connection, id, extents)) return known;
    const xcb_window_t root = rootOf(connection, id);
    const xcb_atom_t request = internAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    // A window manager that does not list the request would not answer it, so leaving here saves
    // the full wait below.
    if (root == XCB_WINDOW_NONE || !offers(connection, root, request)) return std::nullopt;
    askForExtents(connection, root, id, request);
    // Qt's event thread takes the property's notification; the property itself is polled. It is
    // read once more after the deadline: on a busy machine this thread may wake only after it,
    // with the answer long there.
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 250ms;
    for (;;) {
        // The clock is read before the property: checked afterwards, it could end the loop on a
        // read made before the deadline.
        const bool last = std::chrono::steady_clock::now() >= deadline;
        if (const std::optional<QMargins> answer = readExtents(connection, id, extents)) return answer;
        if (last) return std::nullopt;
        std::this_thread::sleep_for(2ms);
    }
}

void keepOffTaskbar(QWidget& window) {
    xcb_connection_t* connection = xcbConnection();
    if (!connection) return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t netWmState = internAtom(connection, "_NET_WM_STATE");
    // States already on the window stay.
    std::vector<xcb_atom_t> states = atomList(connection, id, netWmState);
    for (const std::string_view name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t state = internAtom(connection, name);
        if (std::find(states.begin(), states.end(), state) == states.end()) states.push_back(state);
    }
    // Replacing writes the whole list, so it must hold the states read above as well as the two
    // added ones.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netWmState, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.data());
    // No reply is awaited after the change, so without the flush it could stay in xcb's buffer.
    xcb_flush(connection);
}

}  // namespace platform
