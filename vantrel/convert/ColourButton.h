// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/Controls.h"

#include <QPushButton>
#include <QRgb>

// A small button filled with a colour, beside the text box that names it.
namespace vantrel::convert {

class ColourButton final : public QPushButton {
    Q_OBJECT

public:
    ColourButton(QWidget* parent, QRgb colour, const platform::TwipsGeometry& geometry);

    QRgb colour() const { return colour_; }
    void setColour(QRgb colour);

private:
    QRgb colour_ = 0;
};

}  // namespace vantrel::convert
