#pragma once

class QWidget;

namespace platform {

// Asks an X11 window manager to leave the window off its taskbar and pager. Call it after the
// native window exists and before it is mapped: the state is written on the window itself, and Qt
// keeps the states it finds there when it maps the window. Does nothing on other platforms.
void keepOffTaskbar(QWidget& window);

}  // namespace platform
