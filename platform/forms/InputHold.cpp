// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/InputHold.h"

#include <QCoreApplication>
#include <QEvent>

namespace platform {

InputHold::InputHold() { QCoreApplication::instance()->installEventFilter(this); }

InputHold::~InputHold() {
    // Pending input is delivered while the filter is still installed, and so dropped; with the
    // filter removed first, it would reach the windows.
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(this);
}

bool InputHold::eventFilter(QObject* receiver, QEvent* event) {
    // Shortcut events do not count as input events in Qt, so they need their own test.
    if (event->isInputEvent() || event->type() == QEvent::Shortcut) return true;
    return QObject::eventFilter(receiver, event);
}

}  // namespace platform
