// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>

#include <optional>

class QWidget;

namespace platform {

// Asks an X11 window manager to leave the window off its taskbar and pager. Call it after the
// native window exists and before it is mapped: the state is written on the window itself, and Qt
// keeps the states it finds there when it maps the window. Does nothing on other platforms.
void keepOffTaskbar(QWidget& window);

// The frame that the window manager puts around the window (_NET_FRAME_EXTENTS). Before the
// window is mapped it is asked for with _NET_REQUEST_FRAME_EXTENTS and awaited briefly. Nothing
// on other platforms, or when the window manager offers no extents.
std::optional<QMargins> frameExtents(QWidget& window);

}  // namespace platform
