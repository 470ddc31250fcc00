// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/help/Form4.h"

#include "platform/forms/Forms.h"
#include "platform/forms/Handlers.h"
#include "vantrel/help/info.h"

#include <QFile>
#include <QFontMetricsF>

namespace vantrel::help {

namespace {

platform::FormDesign design() {
    return {
        .caption = QStringLiteral("Help"),
        .border = platform::Border::FixedDialog,
        .clientTwips = {5985, 4185},
        .minButton = false,
        .maxButton = false,
        .showInTaskbar = false,
    };
}

// Read-only and word-wrapped, with a vertical scroll bar; Tab moves on and Enter reaches the
// default button, as in a Windows multi-line text box.
QPlainTextEdit* makeInstructionsBox(QWidget* parent, const platform::TwipsGeometry& geometry) {
    auto* box = new QPlainTextEdit(parent);
    box->setReadOnly(true);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->setTabChangesFocus(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette lightGrey = box->palette();
    lightGrey.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
    box->setPalette(lightGrey);
    // Windows' edit control puts a tab stop every eight average characters.
    box->setTabStopDistance(8 * QFontMetricsF(box->font()).averageCharWidth());
    platform::place(box, geometry);
    return box;
}

// Built in by the build, with the contact endpoints filled in and CR LF line breaks.
QString instructionsText() {
    QFile resource(QStringLiteral(":/vantrel/help/instructions.txt"));
    resource.open(QIODevice::ReadOnly);
    return QString::fromLatin1(resource.readAll());
}

}  // namespace

Form4::Form4() : Form(design()) {
    Text1 = makeInstructionsBox(client(), {120, 120, 5775, 3495});
    Text1->setAccessibleName(QStringLiteral("Instructions"));
    Text1->setPlainText(instructionsText());  // a CR LF pair makes one line break
    Command1 = platform::makeButton(client(), QStringLiteral("&OK"), {4560, 3720, 1335, 375});
    setDefaultButton(Command1);
    Command2 = platform::makeButton(client(), QStringLiteral("&About"), {3000, 3720, 1455, 375});
    Text1->setFocus();

    platform::connectHandler(Command1, &QPushButton::clicked, this, &Form4::Command1_Click);
    platform::connectHandler(Command2, &QPushButton::clicked, this, &Form4::Command2_Click);
}

void Form4::Form_Load() { centre(); }

void Form4::Command1_Click() { unload(); }

void Form4::Command2_Click() {
    platform::forms().show<info>();
    unload();
}

}  // namespace vantrel::help
