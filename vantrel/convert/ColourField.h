// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/comdlg/CommonDialog.h"
#include "vantrel/convert/ColourButton.h"

#include <QLineEdit>
#include <QObject>
#include <QRgb>

// A colour shown twice and kept in step: its name in a text box and a swatch beside it. A name
// typed shows in the swatch at once; the swatch opens the colour dialog.
namespace vantrel::convert {

class ColourField final : public QObject {
    Q_OBJECT

public:
    // The text box at LEFT, TOP of PARENT, the swatch to its right; DIALOG is the window's.
    ColourField(QWidget* parent, QRgb colour, int left, int top, platform::CommonDialog& dialog);

    QLineEdit* box() const { return box_; }
    ColourButton* swatch() const { return swatch_; }
    QRgb colour() const { return swatch_->colour(); }
    void setColour(QRgb colour);
    // The box is left: a text that names no colour gives way to the colour in force, and the
    // user is told (false).
    bool settle();

signals:
    // The colour in force is another one; raised inside the handler that changed it.
    void changed();

private:
    void Box_Change();
    void Swatch_Click();

    QLineEdit* box_;
    ColourButton* swatch_;
    platform::CommonDialog& dialog_;
};

}  // namespace vantrel::convert
