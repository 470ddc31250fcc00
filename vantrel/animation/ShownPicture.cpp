// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/animation/ShownPicture.h"

#include "vantrel/animation/Stretch.h"

#include <algorithm>

namespace vantrel::animation {

namespace {

// Indices beyond a short colour table show black, as Qt's own conversion shows them.
Palette paletteOf(const QImage& picture) {
    Palette palette;
    palette.fill(qRgb(0, 0, 0));
    const QList<QRgb> table = picture.colorTable();
    std::copy_n(table.cbegin(), std::min<qsizetype>(table.size(), 256), palette.begin());
    return palette;
}

PicturePlane planeOf(const QImage& picture) {
    return {picture.constBits(), std::size_t(picture.width()), std::size_t(picture.height()),
            std::size_t(picture.bytesPerLine())};
}

ShownPlane planeOf(QImage& shown) {
    return {shown.bits(), std::size_t(shown.width()), std::size_t(shown.height()),
            std::size_t(shown.bytesPerLine())};
}

}  // namespace

// A 256-colour picture, as a logo bitmap is, is looked up and stretched in the same pass.
QImage shownAt(const QImage& picture, const QSize& size) {
    if (size.isEmpty()) return picture;
    // Qt's conversion below shows an indexed picture without a colour table in grey.
    if (picture.format() == QImage::Format_Indexed8 && picture.colorCount() > 0 &&
        !picture.hasAlphaChannel()) {
        QImage shown(size, QImage::Format_RGB32);
        stretchIndexed(planeOf(picture), paletteOf(picture), planeOf(shown));
        return shown;
    }
    const QImage colour = picture.convertToFormat(
        picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    QImage shown(size, colour.format());
    stretchColour(planeOf(colour), planeOf(shown));
    return shown;
}

}  // namespace vantrel::animation
