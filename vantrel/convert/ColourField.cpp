// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/convert/ColourField.h"

#include "platform/forms/Handlers.h"
#include "vantrel/logo/LogoConversion.h"

#include <optional>

namespace vantrel::convert {

namespace {

constexpr int kSwatchOffset = 900;  // twips from the box's left edge to the swatch's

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

void ColourField::settle() {
    if (!logo::colourNamed(box_->text())) box_->setText(logo::nameOf(colour()));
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
