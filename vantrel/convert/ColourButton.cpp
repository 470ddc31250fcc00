// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/convert/ColourButton.h"

#include <QPalette>

namespace vantrel::convert {

ColourButton::ColourButton(QWidget* parent, QRgb colour, const platform::TwipsGeometry& geometry)
    : QPushButton(parent) {
    setAutoDefault(true);  // Enter presses the focused swatch, as any button on Windows 95
    setColour(colour);
    platform::place(this, geometry);
}

void ColourButton::setColour(QRgb colour) {
    colour_ = colour;
    // Qt derives the other palette colours from this button colour.
    setPalette(QPalette(QColor(colour)));
}

}  // namespace vantrel::convert
