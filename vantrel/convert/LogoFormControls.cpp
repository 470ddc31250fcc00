// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/convert/LogoFormControls.h"

#include "platform/forms/PathBox.h"
#include "platform/forms/Style.h"
#include "vantrel/logo/LogoConversion.h"

namespace vantrel::convert {

namespace {

// A label whose access key moves the focus to the control it names, as on Windows 95.
QLabel* accessLabel(QWidget* parent, const QString& caption, QWidget* control,
                    const platform::TwipsGeometry& geometry) {
    auto* label = new QLabel(caption, parent);
    // The buddy is what makes the letter after & in the caption work, so the control must exist
    // before its label; createControls therefore makes each control first and its label after it.
    label->setBuddy(control);
    platform::place(label, geometry);
    return label;
}

}  // namespace

// Fills the member pointers, which hold nothing usable until this has run, so orderTabs and
// colourFields may be called only afterwards. Geometry is left, top, width and height in twips,
// counted from the parent: a control in a frame is placed from that frame's corner.
void LogoFormControls::createControls(QWidget* area, platform::CommonDialog& dialog) {
    Src = platform::makeTextBox(area, QString(), {1020, 120, 2895, 285});
    platform::showPathsShortened(Src);
    Label1 = accessLabel(area, QStringLiteral("&Picture:"), Src, {120, 150, 855, 255});
    Pick = platform::makeButton(area, QStringLiteral("..."), {3960, 120, 375, 285});
    Pick->setFont(platform::systemFont(9.75, true));
    // Names for screen readers where a control's text does not say what it does.
    Pick->setAccessibleName(QStringLiteral("Browse for a picture"));
    FitFrame = platform::makeFrame(area, QStringLiteral("Fit"), {120, 540, 4215, 615});
    FitContain = platform::makeOptionButton(FitFrame, QStringLiteral("C&ontain"), {120, 240, 1215, 255});
    FitCover = platform::makeOptionButton(FitFrame, QStringLiteral("Co&ver"), {1440, 240, 1215, 255});
    FitStretch = platform::makeOptionButton(FitFrame, QStringLiteral("S&tretch"), {2760, 240, 1215, 255});
    // The three buttons exclude each other because they share FitFrame as parent. The starting
    // state set up here, Contain with dithering on and animation off, is the same as that of a
    // default LogoChoices.
    FitContain->setChecked(true);
    backColour = new ColourField(area, qRgb(0, 0, 0), 1500, 1290, dialog);
    Back = backColour->box();
    BackSwatch = backColour->swatch();
    BackSwatch->setAccessibleName(QStringLiteral("Choose the background colour"));
    Label2 = accessLabel(area, QStringLiteral("&Background:"), Back, {120, 1320, 1335, 255});
    Dither = platform::makeCheckBox(area, QStringLiteral("&Dither colours"), {120, 1740, 2775, 255});
    platform::setCheckValue(Dither, 1);
    AnimFrame = platform::makeFrame(area, QStringLiteral("Animation"), {120, 2160, 4215, 1335});
    Animate = platform::makeCheckBox(AnimFrame, QStringLiteral("&Animate a band across the bottom"),
                                     {120, 240, 3975, 255});
    Entry = new QSpinBox(AnimFrame);
    // Zero is left out because a starting entry of 0 means a logo without a cycled run. The range
    // comes before the value: a new QSpinBox stops at 99 and would cut a larger value down to
    // that.
    Entry->setRange(1, 255);
    Entry->setValue(logo::defaultStartingEntry);
    platform::place(Entry, {1500, 600, 735, 285});
    Label3 = accessLabel(AnimFrame, QStringLiteral("Starting &entry:"), Entry, {120, 630, 1335, 255});
    band1Colour = new ColourField(AnimFrame, logo::defaultBandFirst, 1500, 960, dialog);
    Band1 = band1Colour->box();
    Band1->setAccessibleName(QStringLiteral("First band colour"));
    Band1Swatch = band1Colour->swatch();
    Band1Swatch->setAccessibleName(QStringLiteral("Choose the first band colour"));
    Label4 = accessLabel(AnimFrame, QStringLiteral("Band co&lours:"), Band1, {120, 990, 1335, 255});
    band2Colour = new ColourField(AnimFrame, logo::defaultBandSecond, 2760, 960, dialog);
    Band2 = band2Colour->box();
    Band2->setAccessibleName(QStringLiteral("Second band colour"));
    Band2Swatch = band2Colour->swatch();
    Band2Swatch->setAccessibleName(QStringLiteral("Choose the second band colour"));
    PreviewFrame = platform::makeFrame(area, QStringLiteral("Preview"), {4500, 60, 5040, 3930});
    Preview = new platform::Image(PreviewFrame, {120, 240, 4800, 3600});  // 4:3, as the screen shows it
    Preview->setAccessibleName(QStringLiteral("Preview of the logo"));
    // Made after Preview, so it lies above it in the same frame. It is centred on the picture: 120
    // + (4800 - 1500) / 2 = 1770 across, and 240 + (3600 - 375) / 2 = 1852 down, with the half
    // twip dropped.
    Busy = new QLabel(QStringLiteral("Converting..."), PreviewFrame);
    Busy->setAlignment(Qt::AlignCenter);
    Busy->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // Without a background of its own the picture would show through behind the text.
    Busy->setAutoFillBackground(true);
    platform::place(Busy, {1770, 1852, 1500, 375});
    Busy->hide();
    Save = platform::makeButton(area, QStringLiteral("&Save..."), {7080, 4080, 1155, 375});
    Save->setEnabled(false);
    Close = platform::makeButton(area, QStringLiteral("&Close"), {8385, 4080, 1155, 375});
}

void LogoFormControls::orderTabs() const {
    QWidget* order[] = {Src,        Pick,        FitContain, FitCover, FitStretch, Back,
                        BackSwatch, Dither,      Animate,    Entry,    Band1,      Band1Swatch,
                        Band2,      Band2Swatch, Save,       Close};
    // Each call puts one control directly after the one before it, so the pairs must run from
    // front to back: 16 controls make 15 calls, the first joining Src to Pick.
    for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace vantrel::convert
