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
#include <utility>
#include <vector>

namespace platform {

namespace {

// Reads and writes window manager properties on a widget's X window, over the connection that Qt
// itself holds. Both entry points give up when there is no such connection, then take the window's
// id and the cached atoms. One looks for the frame's extents and, if they are not there yet, asks
// the window manager and polls for the answer; the other merges two states into the window's list.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
// xcb hands each reply over as malloc'd memory that the caller must free; a failed request gives
// null, which callers test for.
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// The atoms of this file, interned once for the connection: every request is sent before the
// first answer is awaited, so that they cost one round trip to the X server together.
struct Atoms {
    xcb_atom_t frameExtents = XCB_ATOM_NONE;         // _NET_FRAME_EXTENTS
    xcb_atom_t requestFrameExtents = XCB_ATOM_NONE;  // _NET_REQUEST_FRAME_EXTENTS
    xcb_atom_t supported = XCB_ATOM_NONE;            // _NET_SUPPORTED
    xcb_atom_t wmState = XCB_ATOM_NONE;              // _NET_WM_STATE
    xcb_atom_t skipTaskbar = XCB_ATOM_NONE;          // _NET_WM_STATE_SKIP_TASKBAR
    xcb_atom_t skipPager = XCB_ATOM_NONE;            // _NET_WM_STATE_SKIP_PAGER
};

Atoms internAtoms(xcb_connection_t* connection) {
    Atoms atoms;
    const std::pair<xcb_atom_t*, std::string_view> names[] = {
        {&atoms.frameExtents, "_NET_FRAME_EXTENTS"},
        {&atoms.requestFrameExtents, "_NET_REQUEST_FRAME_EXTENTS"},
        {&atoms.supported, "_NET_SUPPORTED"},
        {&atoms.wmState, "_NET_WM_STATE"},
        {&atoms.skipTaskbar, "_NET_WM_STATE_SKIP_TASKBAR"},
        {&atoms.skipPager, "_NET_WM_STATE_SKIP_PAGER"},
    };
    std::vector<xcb_intern_atom_cookie_t> cookies;
    // The 0 asks the server to create an atom that does not exist yet, so a name no other client
    // has used still gets one.
    for (const auto& entry : names)
        cookies.push_back(xcb_intern_atom(connection, 0, static_cast<uint16_t>(entry.second.size()),
                                          entry.second.data()));
    for (std::size_t index = 0; index < cookies.size(); ++index) {
        const Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection, cookies[index], nullptr));
        // Replies are matched to names by index, the order in which the requests were sent. An
        // atom whose request failed stays XCB_ATOM_NONE.
        if (reply) *names[index].first = reply->atom;
    }
    return atoms;
}

// Interns on the first call and again only when a different connection is passed. The cache holds
// one connection's atoms and has no lock, so it relies on its callers sharing a thread.
const Atoms& atomsOf(xcb_connection_t* connection) {
    static xcb_connection_t* internedFor = nullptr;
    static Atoms atoms;
    if (internedFor != connection) {
        atoms = internAtoms(connection);
        internedFor = connection;
    }
    return atoms;
}

// The length of 1024 counts 32-bit units, so at most 1024 atoms are read. The result is a copy,
// because the reply that holds the value is freed on return.
std::vector<xcb_atom_t> atomList(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    const auto cookie = xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024);
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
    // A property that is not set still gets a reply, with a type of none, so the type check is
    // what turns it into an empty list.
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

// The window manager's list of features is read from the root window, and requests to it are sent
// there. A failed query gives XCB_WINDOW_NONE.
xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window) {
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    return tree ? tree->root : xcb_window_t(XCB_WINDOW_NONE);
}

// A root without the list offers nothing.
bool offers(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t feature) {
    const std::vector<xcb_atom_t> supported = atomList(connection, root, atomsOf(connection).supported);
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
    // QMargins takes left, top, right, bottom, so the middle values change places: a property of
    // 1, 2, 24, 4 becomes QMargins(1, 24, 2, 4).
    return QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]));
}

void askForExtents(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                   xcb_atom_t request) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    // The event goes to the root with the substructure masks, which is how a window manager
    // receives client messages; the window it concerns is named inside the message.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

}  // namespace

std::optional<QMargins> frameExtents(QWidget& window) {
    xcb_connection_t* connection = xcbConnection();
    if (!connection) return std::nullopt;
    // winId() creates the native window if the widget has none yet.
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t extents = atomsOf(connection).frameExtents;
    if (const std::optional<QMargins> known = readExtents(connection, id, extents)) return known;
    const xcb_window_t root = rootOf(connection, id);
    const xcb_atom_t request = atomsOf(connection).requestFrameExtents;
    // Without this check, a window manager that never answers would cost the caller the whole wait
    // below.
    if (root == XCB_WINDOW_NONE || !offers(connection, root, request)) return std::nullopt;
    askForExtents(connection, root, id, request);
    // Qt's event thread takes the property's notification; the property itself is polled. It is
    // read once more after the deadline: on a busy machine this thread may wake only after it,
    // with the answer long there.
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 250ms;
    for (;;) {
        // Taken before the read, so that the final read is one that began after the deadline.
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
    const Atoms& atoms = atomsOf(connection);
    // States already on the window stay.
    std::vector<xcb_atom_t> states = atomList(connection, id, atoms.wmState);
    // A state already in the list is not added twice: a window with skipTaskbar and one other
    // state ends with three entries, not four.
    for (const xcb_atom_t state : {atoms.skipTaskbar, atoms.skipPager})
        if (std::find(states.begin(), states.end(), state) == states.end()) states.push_back(state);
    // Replacing is right only because the list already holds the states read above.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms.wmState, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.data());
    // A property change has no reply to wait for, so the flush is what sends it now.
    xcb_flush(connection);
}

}  // namespace platform
