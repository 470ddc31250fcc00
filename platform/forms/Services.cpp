#include "platform/forms/Services.h"

namespace platform {

Services& services() {
    static Services current;
    return current;
}

void installServices(const Services& replacement) { services() = replacement; }

void messageBox(const QString& text) { services().messageBoxes->show(text); }

void beep() { services().beeper->beep(); }

}  // namespace platform
