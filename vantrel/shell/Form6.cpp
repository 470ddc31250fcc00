// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/shell/Form6.h"

#include "platform/forms/Forms.h"
#include "platform/forms/Handlers.h"
#include "platform/forms/MessageBoxWindow.h"
#include "platform/forms/Twips.h"
#include "vantrel/shell/Form2.h"

namespace vantrel::shell {

namespace {

// The first line sits as far below the title bar as a message box's text does; the design's
// controls move down by that much and the window grows by it.
int textTop() { return platform::toTwips(platform::messageBoxMargin()); }

platform::FormDesign design() {
    return {
        .caption = QStringLiteral("Message"),
        .border = platform::Border::FixedDialog,
        .clientTwips = {3555, 1665 + textTop()},
        .minButton = false,
        .maxButton = false,
    };
}

}  // namespace

Form6::Form6() : Form(design()) {
    const int top = textTop();
    Label1 = new platform::Label(
        client(),
        QStringLiteral(
            "Vantrel has noticed that this is the first time it has been used on this machine."),
        {120, top, 3375, 495}, Qt::AlignHCenter);
    Label2 = new platform::Label(client(), QStringLiteral("Thankyou for trying Vantrel."),
                                 {120, top + 480, 3375, 255}, Qt::AlignHCenter);
    Label3 = new platform::Label(
        client(), QStringLiteral("You must configure Vantrel so it knows where everything is."),
        {120, top + 720, 3135, 495}, Qt::AlignHCenter);
    Command1 = platform::makeButton(client(), QStringLiteral("OK"), {2400, top + 1200, 1095, 375});
    Command1->setFocus();
    platform::connectHandler(Command1, &QPushButton::clicked, this, &Form6::Command1_Click);
}

void Form6::Form_Load() { centre(); }

void Form6::Command1_Click() {
    platform::forms().show<Form2>();
    unload();
}

}  // namespace vantrel::shell
