// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vantrel/logo/Cancellation.h"
#include "vantrel/logo/bitmap/LogoEncoding.h"
#include "vantrel/logo/scaling/Resampling.h"

#include <QRgb>

#include <cstdint>
#include <vector>

// The logo's 256 colours: a palette for the scaled picture made by libimagequant, and the band
// that Windows 95 animates by cycling the entries from the starting one.
namespace vantrel::logo {

inline constexpr QRgb defaultBandFirst = qRgb(0x00, 0x0c, 0x30);
inline constexpr QRgb defaultBandSecond = qRgb(0x28, 0xaa, 0xff);

// A band across the bottom of the screen in the entries from the starting entry to 255, painted
// as a gradient from one colour to the other and back, so that the cycling moves it without a seam.
struct CycledBand {
    std::uint8_t startingEntry = defaultStartingEntry;  // 1 to 255
    QRgb first = defaultBandFirst;
    QRgb second = defaultBandSecond;
};

inline constexpr int bandHeight = 12;  // as in the standard startup screen

// libimagequant's scale: 1 is the best palette, 10 the fastest.
inline constexpr int slowestSpeed = 1;
inline constexpr int fastestSpeed = 10;

// The screen above any band, 320 x `frameHeight`, as sRGB bytes: red, green, blue, 255; the
// background where the placed picture does not reach.
std::vector<std::uint8_t> framePixels(const ScaledPicture& picture, QRgb background, int frameHeight);

struct PaletteChoice {
    int colours = 256;  // entries 0 to colours - 1
    bool dither = true;
    int speed = 4;
};

// The frame mapped to at most `choice.colours` entries, into the palette and the first rows of
// `picture`. A failure of the quantiser is a platform::Failure (out of memory, or internal).
void quantiseInto(const std::vector<std::uint8_t>& frame, int frameHeight, const PaletteChoice& choice,
                  LogoPicture& picture, const CancelFlag* cancel = nullptr);

// Paints the band into the bottom rows and its entries, and records its starting entry.
void paintBand(const CycledBand& band, LogoPicture& picture);

}  // namespace vantrel::logo
