// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/convert/ColourField.h"

#include "platform/forms/Handlers.h"
#include "platform/forms/Services.h"
#include "vantrel/logo/LogoConversion.h"

#include <optional>

namespace vantrel::convert {

namespace {

constexpr int kSwatchOffset = 900;  // twips from the box's left edge to the swatch's
const QString kNotAColour = QStringLiteral("\"%1\" is not a colour; the colour stays %2.\n\nType %3.");

}  // namespace

ColourField::ColourField(QWidget* parent, QRgb colour, int left, int top, platform::CommonDialog& dialog)
    : QObject(parent),
      box_(platform::makeTextBox(parent, logo::nameOf(colour), {left, top, 855, 285})),
      swatch_(new ColourButton(parent, colour, {left + kSwatchOffset, top, 285, 285})),
      dialog_(dialog) {
    platform::connectHandler(box_, &QLineEdit::textEdited, this, &ColourField::Box_Change);
    platform::connectHandler(swatch_, &QPushButton::clicked, this, &ColourField::Swatch_Click);
}

void ColourField::setColour(QRgb colour) {
    box_->setText(logo::nameOf(colour));
    swatch_->setColour(colour);
}

// The box shows the colour in force before the message does, so that it never stands under a
// text that is no colour.
bool ColourField::settle() {
    if (logo::colourNamed(box_->text())) return true;
    const QString typed = box_->text();
    box_->setText(logo::nameOf(colour()));
    platform::beep();
    platform::messageBox(kNotAColour.arg(typed, box_->text(), logo::colourFormsTaken()));
    return false;
}

// A valid colour shows in the swatch at once; the text box keeps what is typed.
void ColourField::Box_Change() {
    const std::optional<QRgb> named = logo::colourNamed(box_->text());
    if (!named || *named == colour()) return;
    swatch_->setColour(*named);
    emit changed();
}

void ColourField::Swatch_Click() {
    dialog_.Color = colour();
    dialog_.CancelError = true;
    if (!platform::colourChosen(dialog_) || dialog_.Color == colour()) return;
    setColour(dialog_.Color);
    emit changed();
}

}  // namespace vantrel::convert
