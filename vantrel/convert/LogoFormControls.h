// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/comdlg/CommonDialog.h"
#include "platform/forms/Controls.h"
#include "vantrel/convert/ColourButton.h"
#include "vantrel/convert/ColourField.h"

#include <QRadioButton>
#include <QSpinBox>

#include <array>

// The logo maker's controls, laid out as its window shows them; the window's behaviour is
// LogoForm's.
namespace vantrel::convert {

struct LogoFormControls {
    // Creates them in AREA, the window's client area; the colour swatches open DIALOG.
    void createControls(QWidget* area, platform::CommonDialog& dialog);
    void orderTabs() const;
    std::array<ColourField*, 3> colourFields() const { return {backColour, band1Colour, band2Colour}; }

    QLabel* Label1;
    QLineEdit* Src;
    QPushButton* Pick;
    QGroupBox* FitFrame;
    QRadioButton* FitContain;
    QRadioButton* FitCover;
    QRadioButton* FitStretch;
    QLabel* Label2;
    QLineEdit* Back;
    ColourButton* BackSwatch;
    QCheckBox* Dither;
    QGroupBox* AnimFrame;
    QCheckBox* Animate;
    QLabel* Label3;
    QSpinBox* Entry;
    QLabel* Label4;
    QLineEdit* Band1;
    ColourButton* Band1Swatch;
    QLineEdit* Band2;
    ColourButton* Band2Swatch;
    QGroupBox* PreviewFrame;
    platform::Image* Preview;
    QLabel* Busy;
    QPushButton* Save;
    QPushButton* Close;

    // The text boxes of the colours with their swatches.
    ColourField* backColour;
    ColourField* band1Colour;
    ColourField* band2Colour;
};

}  // namespace vantrel::convert
