// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vantrel/logo/LogoConversion.h"

// The logo maker's choices, kept in the per-user settings store between uses of the window.
namespace vantrel::convert {

// As the window's controls hold them: the band is kept while animation is off.
struct LogoChoices {
    logo::Fit fit = logo::Fit::Contain;
    QRgb background = qRgb(0, 0, 0);
    bool dither = true;
    bool animate = false;
    logo::CycledBand band;
};

// What the converter is asked for: no band while animation is off.
logo::ConversionOptions optionsFor(const LogoChoices& choices);

// The stored choices; a key that is absent or holds no valid value keeps the one given. A store
// that cannot be read is a numbered platform::Failure.
LogoChoices rememberedChoices(const LogoChoices& current);
void rememberChoices(const LogoChoices& choices);

}  // namespace vantrel::convert
