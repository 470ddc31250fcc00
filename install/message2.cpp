// SPDX-License-Identifier: GPL-3.0-or-later
#include "install/message2.h"

#include "platform/forms/Forms.h"
#include "platform/forms/Handlers.h"
#include "platform/forms/MessageBoxWindow.h"

namespace install {

namespace {

// Builds a small fixed notice with one button: the constructor lays out the text and the button on
// the area that design() sizes, and Form_Load centres the window.
platform::FormDesign design() {
    return {
        .caption = QStringLiteral("Zephalon Setup Message"),
        .border = platform::Border::FixedToolWindow,
        .clientTwips = {3765, 1740},
        .minButton = false,
        .maxButton = false,
        .showInTaskbar = false,
    };
}

}  // namespace

message2::message2() : Form(design()) {
    Label1 = new platform::Label(client(),
                                 QStringLiteral("You have decided to quit installation.  The program was "
                                                "not installed. You need to run this program again."),
                                 {120, 360, 3495, 735}, Qt::AlignHCenter);
    // In twips, the button ends at 2400 + 1335 = 3735 of the 3765 width and at 1320 + 375 = 1695
    // of the 1740 height.
    Command1 = platform::makeButton(client(), QStringLiteral("&OK"), {2400, 1320, 1335, 375});
    setDefaultButton(Command1);
    platform::connectHandler(Command1, &QPushButton::clicked, this, &message2::Command1_Click);
}

// As wide as the window manager's title bar needs for the caption, the text and OK kept to its
// right edge, as the completion window is.
void message2::Form_Load() {
    platform::widenForCaption(*this, *Label1, {Command1});
    centre();
}

void message2::Command1_Click() { platform::forms().end(); }

}  // namespace install
