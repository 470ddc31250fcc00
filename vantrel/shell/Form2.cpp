// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/shell/Form2.h"

#include "platform/forms/Handlers.h"
#include "vantrel/shell/MainWindowSettings.h"
#include "vantrel/state/MainWindowState.h"

namespace vantrel::shell {

namespace {

// Lets the user type the two directories, then passes them on in two ways: to the settings store
// for later starts and to the main window's labels for this one. The constructor lays out the
// boxes and connects Accept, whose handler does the storing, the passing on and the closing, in
// that order.
platform::FormDesign design() {
    return {
        .caption = QStringLiteral("Configuration"),
        .border = platform::Border::FixedSingle,
        .clientTwips = {4320, 2730},
        .minButton = false,
        .maxButton = false,
    };
}

}  // namespace

Form2::Form2() : Form(design()) {
    Frame1 = platform::makeFrame(client(), QStringLiteral("Directory Locations"), {120, 120, 4095, 2055});
    // A default-made value, not a read of the store: the boxes open with the initial texts, and
    // Accept without typing stores those.
    const MainWindowSettings initial;
    osdir = platform::makeTextBox(Frame1, initial.windowsDirectory, {120, 240, 2295, 285});
    Label1 = new platform::Label(Frame1, QStringLiteral("Windows Directory"), {2520, 240, 1335, 255});
    vantreldir = platform::makeTextBox(Frame1, initial.programDirectory, {120, 720, 2295, 285});
    Label2 = new platform::Label(Frame1, QStringLiteral("Vantrel Directory"), {2520, 720, 1455, 255});
    Label3 = new platform::Label(client(), QStringLiteral("Please Type Full Path eg C:\\directory\\"),
                                 {120, 2280, 2295, 495});
    Label3->breakAtBlanksOnly();
    Command1 = platform::makeButton(client(), QStringLiteral("&Accept"), {2640, 2280, 1575, 375});
    setDefaultButton(Command1);
    // The frame's title would be their name; the labels beside them say what they hold.
    osdir->setAccessibleName(Label1->caption());
    vantreldir->setAccessibleName(Label2->caption());
    // Tab goes from Accept to the program directory and then to the Windows directory, the reverse
    // of their order on screen.
    QWidget::setTabOrder(Command1, vantreldir);
    QWidget::setTabOrder(vantreldir, osdir);
    Command1->setFocus();
    platform::connectHandler(Command1, &QPushButton::clicked, this, &Form2::Command1_Click);
}

void Form2::Form_Load() { centre(); }

// The texts are stored, in one rewrite, and used exactly as typed; the main window uses them at
// once.
void Form2::Command1_Click() {
    state::MainWindowState& main = state::mainWindow();
    // Stored before the main window changes: if this throws, the labels and this window stay as
    // they were.
    writeMainWindowSettings({
        .windowsDirectory = osdir->text(),
        .programDirectory = vantreldir->text(),
        .firstRun = QStringLiteral("false"),
    });
    main.setWindowsDirectory(osdir->text());
    main.setProgramDirectory(vantreldir->text());
    main.setFirstRun(false);
    unload();
}

}  // namespace vantrel::shell
