#pragma once

#include "vantrel/logo/LogoEncoding.h"

#include <QImage>
#include <QRgb>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// Making a logo bitmap from any picture that Qt reads: the picture is placed in the 4:3 screen
// that Windows 95 shows, where each of the 320 x 400 stored pixels is 5:3 wider than tall, scaled
// in linear light and given a palette by libimagequant.
namespace vantrel::logo {

enum class Fit {
    Contain,  // the whole picture, the rest of the screen in the background colour
    Cover,    // the screen filled, the picture cropped about its centre
    Stretch,  // the screen filled, proportions ignored
};

// A band across the bottom of the screen in the entries from the starting entry to 255, painted
// as a gradient from one colour to the other and back, so that the cycling moves it without a seam.
struct CycledBand {
    std::uint8_t startingEntry = defaultStartingEntry;  // 1 to 255
    QRgb first = qRgb(0, 0, 0);
    QRgb second = qRgb(0, 0, 255);
};

inline constexpr int bandHeight = 12;  // as in the standard startup screen

struct ConversionOptions {
    Fit fit = Fit::Contain;
    QRgb background = qRgb(0, 0, 0);
    bool dither = true;
    std::optional<CycledBand> band;  // without it all 256 entries serve the picture
};

// Reads the picture at a DOS or host path. A picture that is already a 320 x 400 256-colour
// bitmap keeps its pixels and palette order unless a band is asked for (a logo bitmap also keeps
// its starting entry). A missing, unreadable or damaged file, or one that claims a size too large
// to hold, is a numbered platform::Failure naming the path.
LogoPicture convertPicture(const QString& path, const ConversionOptions& options);
// The same for a picture already in memory.
LogoPicture convertImage(const QImage& image, const ConversionOptions& options);

// The logo as Qt reads it back: 320 x 400, indexed, with its 256 colours.
QImage toImage(const LogoPicture& picture);

std::optional<Fit> fitNamed(QStringView name);  // "contain", "cover", "stretch"
QString nameOf(Fit fit);
// "#RRGGBB" exactly, either case.
std::optional<QRgb> colourNamed(QStringView text);
QString nameOf(QRgb colour);

}  // namespace vantrel::logo
