// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/state/MainWindowState.h"

#include "platform/forms/Forms.h"
#include "vantrel/names/FormNames.h"

namespace vantrel::state {

QString selectionPrompt() { return QStringLiteral("Select A Bitmap &Or Drag It To The Space Above."); }

// The main window is registered under its name by the program; it is the one window that holds
// this state.
MainWindowState& mainWindow() {
    return dynamic_cast<MainWindowState&>(*platform::forms().load(names::Form1));
}

void showMainWindow() { platform::forms().show(names::Form1); }

}  // namespace vantrel::state
