#include "platform/forms/Services.h"

#include <QCoreApplication>

namespace platform {

Services& services() {
    static Services current;
    return current;
}

void installServices(const Services& replacement) { services() = replacement; }

QString programTitle() { return QCoreApplication::applicationName(); }

void messageBox(const QString& text) { services().messageBoxes->show(text); }

void beep() { services().beeper->beep(); }

}  // namespace platform
