// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/LogoConversion.h"

#include "vantrel/logo/LogoSource.h"

namespace vantrel::logo {

LogoPicture convertImage(const QImage& image, const ConversionOptions& options) {
    // The source lives for this one call, so its decoded picture is not kept; SourceConversion
    // holds one for repeated requests.
    return LogoSource(image).convert(options);
}

LogoPicture convertPicture(const QString& path, const ConversionOptions& options) {
    return LogoSource::read(path, nullptr, options).convert(options);
}

QImage toImage(const LogoPicture& picture) {
    QImage image(logoWidth, logoHeight, QImage::Format_Indexed8);
    QList<QRgb> table;
    table.reserve(256);
    for (const Rgb& colour : picture.palette) table.push_back(qRgb(colour.red, colour.green, colour.blue));
    image.setColorTable(table);
    // Copied row by row because scanLine gives the start of each row whatever the image's stride:
    // row 2 comes from pixel 640.
    for (int y = 0; y < logoHeight; ++y)
        std::copy_n(picture.pixels.begin() + std::ptrdiff_t{y} * logoWidth, logoWidth, image.scanLine(y));
    return image;
}

std::optional<Fit> fitNamed(QStringView name) {
    // Comparing with nameOf keeps both directions in step, and case counts: "Cover" gives nothing.
    // A new fit must be added to this list as well as to the switch.
    for (const Fit fit : {Fit::Contain, Fit::Cover, Fit::Stretch})
        if (name == nameOf(fit)) return fit;
    return std::nullopt;
}

QString nameOf(Fit fit) {
    switch (fit) {
    case Fit::Contain: return QStringLiteral("contain");
    case Fit::Cover: return QStringLiteral("cover");
    case Fit::Stretch: return QStringLiteral("stretch");
    }
    return {};
}

}  // namespace vantrel::logo
