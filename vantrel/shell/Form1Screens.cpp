// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/shell/Form1.h"

#include "platform/base/Failure.h"
#include "platform/forms/Handlers.h"
#include "platform/forms/Services.h"

#include <QCursor>

// The main window's screen slots: changing, restoring and viewing them, and handing the
// selection to its outside program.
namespace vantrel::shell {

namespace {

using screens::Slot;

const char* const kStartupAlreadyDefault = "The startup logo is already set to default.";
const char* const kShutdownNotRestored =
    "Vantrel cannot find the shutdown screen file: Try looking in the vantrel directory";
const char* const kTurnOffNotRestored =
    "Vantrel cannot locate the shutdown file: Try looking in the vantrel directory.";
const char* const kStartupViewDefault = "The startup screen is set to default.";
const char* const kStartupViewUnreadable = "The startup screen file %1 cannot be read as a picture.";
const char* const kViewFailure =
    "Error, -the file could not be found.  Try selecting a file, should this problem persist "
    "contact Zephalon";

}  // namespace

screens::Directories Form1::directories() const {
    return {windowsDirectory().toStdString(), programDirectory().toStdString()};
}

// No handling of its own: a failed copy is reported by the boundary, the old screen file stays
// whole and the button stays enabled.
void Form1::changeScreen(Slot slot, QPushButton* changeButton) {
    screens::change(slot, selectedPath().toStdString(), windowsDirectory().toStdString());
    changeButton->setEnabled(false);
}

void Form1::chstart_Click() { changeScreen(Slot::Startup, chstart); }
void Form1::chshut_Click() { changeScreen(Slot::Shutdown, chshut); }
void Form1::choff_Click() { changeScreen(Slot::TurnOff, choff); }

// Only a missing startup file is "already default"; one that cannot be deleted is reported by
// the boundary with its reason.
void Form1::restoreStartupScreen() {
    if (screens::restore(Slot::Startup, directories()) == screens::RestoreResult::AlreadyDefault)
        platform::messageBox(QString::fromLatin1(kStartupAlreadyDefault));
}

void Form1::restoreScreen(Slot slot, const char* failureMessage) {
    try {
        screens::restore(slot, directories());
    } catch (const platform::Failure&) {
        platform::messageBox(QString::fromLatin1(failureMessage));
    }
}

void Form1::Command2_Click() { restoreStartupScreen(); }
void Form1::startup_Click() { restoreStartupScreen(); }
void Form1::Command3_Click() { restoreScreen(Slot::Shutdown, kShutdownNotRestored); }
void Form1::shutdown_Click() { restoreScreen(Slot::Shutdown, kShutdownNotRestored); }
void Form1::Command5_Click() { restoreScreen(Slot::TurnOff, kTurnOffNotRestored); }
void Form1::turnoff_Click() { restoreScreen(Slot::TurnOff, kTurnOffNotRestored); }

// Every step runs whatever the others did, and nothing is reported.
void Form1::Restoreall_Click() {
    const screens::Directories current = directories();
    for (const Slot slot : screens::allSlots)
        platform::ignoringFailure([&] { screens::restore(slot, current); });
}

// Views replace the preview only; the selected path stays.
void Form1::vstart_Click() {
    const std::string file = screens::installedFile(Slot::Startup, windowsDirectory().toStdString());
    if (screens::startupIsDefault()) {
        platform::messageBox(QString::fromLatin1(kStartupViewDefault));
        return;
    }
    try {
        open->setPicture(pictureForPreview(QString::fromStdString(file)));
    } catch (const platform::Failure&) {
        const QString shown = QString::fromStdString(file);
        platform::messageBox(QString::fromLatin1(kStartupViewUnreadable).arg(shown));
    }
}

void Form1::viewScreen(Slot slot) {
    try {
        const std::string file = screens::installedFile(slot, windowsDirectory().toStdString());
        open->setPicture(pictureForPreview(QString::fromStdString(file)));
    } catch (const platform::Failure&) {
        platform::messageBox(QString::fromLatin1(kViewFailure));
    }
}

void Form1::Vshut_Click() { viewScreen(Slot::Shutdown); }
void Form1::Voff_Click() { viewScreen(Slot::TurnOff); }

// The selected path goes to "start" as one argument, whatever the preview shows. Until a
// picture is selected the label holds its prompt, which names no file: nothing is started.
void Form1::editSelectedPicture() {
    if (!hasSelection()) return;
    platform::services().launcher->start(selectedPath());
}

void Form1::ebitmap_Click() { editSelectedPicture(); }
void Form1::open_Click() { editSelectedPicture(); }

void Form1::open_MouseDown() { edit->popup(QCursor::pos()); }

}  // namespace vantrel::shell
