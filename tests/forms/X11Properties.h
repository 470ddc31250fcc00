// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading a window's X11 properties back, as the window manager sees them.
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace x11 {

// Asks the X server about a window over the connection Qt already holds, so a QGuiApplication on
// the X11 platform must be running. Each helper sends its request and waits for the reply, which
// owned() wraps because xcb hands replies over for the caller to free. atomsOf() makes one round
// trip for the property's atom, one for its value and one per listed atom for its name.
inline xcb_connection_t* connection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

template <typename T>
std::unique_ptr<T, decltype(&std::free)> owned(T* reply) {
    return {reply, &std::free};
}

inline std::string atomName(xcb_atom_t atom) {
    const auto reply =
        owned(xcb_get_atom_name_reply(connection(), xcb_get_atom_name(connection(), atom), nullptr));
    // The server's name has no terminating NUL, so its length must come from the reply.
    return {xcb_get_atom_name_name(reply.get()), std::size_t(xcb_get_atom_name_name_length(reply.get()))};
}

// The atoms that a window's property lists.
inline std::vector<std::string> atomsOf(const QWidget& window, const std::string& property) {
    const auto name = owned(xcb_intern_atom_reply(
        connection(), xcb_intern_atom(connection(), 0, uint16_t(property.size()), property.data()),
        nullptr));
    // Reads at most 64 atoms. A property that the window lacks comes back with value_len 0 and
    // gives an empty list.
    const auto listed = owned(xcb_get_property_reply(
        connection(),
        xcb_get_property(connection(), 0, xcb_window_t(window.winId()), name->atom, XCB_ATOM_ATOM, 0, 64),
        nullptr));
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(listed.get()));
    std::vector<std::string> names;
    for (uint32_t i = 0; i < listed->value_len; ++i) names.push_back(atomName(atoms[i]));
    return names;
}

}  // namespace x11
