// SPDX-License-Identifier: GPL-3.0-or-later
#include "install/Windows.h"

#include "install/Form1.h"
#include "install/Form2.h"
#include "install/Form3.h"
#include "install/Form4.h"
#include "install/message.h"
#include "install/message2.h"
#include "platform/forms/Forms.h"

namespace install {

// Registers the six form classes of the installer with the given forms runtime; main calls this
// before it loads Form3, so the runtime knows the classes by then.
void registerWindows(platform::Forms& forms) {
    forms.registerForm<Form3>();
    forms.registerForm<Form4>();
    forms.registerForm<Form1>();
    forms.registerForm<message2>();
    forms.registerForm<Form2>();
    forms.registerForm<message>();
}

}  // namespace install
