// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vantrel/logo/bitmap/LogoEncoding.h"
#include "vantrel/logo/colour/ColourNames.h"
#include "vantrel/logo/palette/Palette.h"
#include "vantrel/logo/scaling/Resampling.h"

#include <QImage>
#include <QRgb>
#include <QString>
#include <QStringView>

#include <optional>

// Making a logo bitmap from any picture that Qt reads: the picture is placed in the 4:3 screen
// that Windows 95 shows, scaled in linear light and given a palette by libimagequant. LogoSource.h
// keeps a decoded picture for repeated conversions.
namespace vantrel::logo {

// Speed 7 with libimagequant's dither map is within 0.3 dB of PSNR of its best palette on
// photographs, in about a third of the time of its default speed 4 (see bench/mklogo).
inline constexpr int defaultSpeed = 7;

struct ConversionOptions {
    Fit fit = Fit::Contain;
    Gravity gravity = Gravity::Center;  // where a covering picture is cropped
    QRgb background = qRgb(0, 0, 0);
    bool dither = true;
    std::optional<CycledBand> band;  // without it all 256 entries serve the picture
    int speed = defaultSpeed;        // slowestSpeed to fastestSpeed
};

inline int frameHeightFor(const ConversionOptions& options) {
    return options.band ? logoHeight - bandHeight : logoHeight;
}

// Reads the picture at a DOS or host path. A picture that is already a 320 x 400 256-colour
// bitmap without transparency keeps its pixels and palette order unless a band is asked for (a
// logo bitmap also keeps its starting entry). A missing, unreadable or damaged file, or one that
// claims a size too large to hold, is a numbered platform::Failure naming the path.
LogoPicture convertPicture(const QString& path, const ConversionOptions& options);
// The same for a picture already in memory.
LogoPicture convertImage(const QImage& image, const ConversionOptions& options);

// The logo as Qt reads it back: 320 x 400, indexed, with its 256 colours.
QImage toImage(const LogoPicture& picture);

std::optional<Fit> fitNamed(QStringView name);  // "contain", "cover", "stretch"
QString nameOf(Fit fit);

}  // namespace vantrel::logo
