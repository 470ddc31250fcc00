// SPDX-License-Identifier: GPL-3.0-or-later
#include "Drawing.h"

#include "Palette.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace artwork {

// Supplies the drawing steps the pictures share, from fonts and gradients to clouds and shadowed
// text. A picture is painted onto a canvas and then handed to indexed, which lays its pixels out
// in rows and lets quantise choose a palette entry for each. Logo designs go through
// squeezedToLogo first, which gives up their proportions on purpose. Scatter carries the running
// state behind the clouds, so the number and order of its draws decide how they look. A missing
// font family throws, because Qt would otherwise quietly substitute another.
QFont fontOf(const QString& family, int pixelSize, bool bold, bool italic) {
    if (!QFontDatabase::families().contains(family))
        throw std::runtime_error("font family not installed: " + family.toStdString());
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Shrinks one pixel at a time and stops at 6, so a very long text can still be wider than asked.
// The font must carry a pixel size, not a point size.
QFont fitted(QFont font, const QString& text, qreal width) {
    while (font.pixelSize() > 6 && QFontMetricsF(font).horizontalAdvance(text) > width)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

Rgb rgbOf(const QColor& colour) {
    return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
            static_cast<std::uint8_t>(colour.blue())};
}

void fillVertical(QPainter& painter, const QRectF& area, const QColor& top, const QColor& bottom) {
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(area, gradient);
}

namespace {

// A cloud is a flat-bottomed heap of faint puffs; many weak layers give soft edges.
void drawCloud(QPainter& painter, const QPointF& centre, double width, Scatter& scatter) {
    const double height = width * 0.32;
    for (int puff = 0; puff < 28; ++puff) {
        const double across = scatter.next(-1, 1);
        // Puffs shrink towards the ends of the cloud. At width 100 the height is 32, so the radius
        // is 11.2 to 22.4 in the middle but 5.04 to 10.08 at either end.
        const double radius = height * scatter.next(0.35, 0.7) * (1 - 0.55 * std::abs(across));
        const QPointF at = centre + QPointF(across * width / 2, scatter.next(-0.45, 0.15) * height);
        QRadialGradient glow(at, radius);
        glow.setColorAt(0, QColor(255, 255, 255, 90));
        glow.setColorAt(0.5, QColor(255, 255, 255, 45));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        painter.setBrush(glow);
        painter.drawEllipse(at, radius, radius * 0.8);
    }
}

}  // namespace

// A skipped cloud draws no puffs and so takes fewer numbers from the scatter. Changing a keepClear
// box can therefore move the clouds that come after it too.
void drawClouds(QPainter& painter, const CloudField& field) {
    Scatter scatter(field.randomStart);
    painter.save();
    painter.setPen(Qt::NoPen);
    for (int cloud = 0; cloud < field.count; ++cloud) {
        const QPointF centre(scatter.next(field.area.left(), field.area.right()),
                             scatter.next(field.area.top(), field.area.bottom()));
        const double width = scatter.next(90, 220);
        // Estimated box of the cloud: for width 100 it is 120 by 45, reaching 30 above the centre
        // and 15 below.
        const QRectF extent(centre.x() - width / 2 - 10, centre.y() - width * 0.3, width + 20,
                            width * 0.45);
        const bool clear = std::none_of(field.keepClear.begin(), field.keepClear.end(),
                                        [&extent](const QRectF& box) { return box.intersects(extent); });
        if (clear) drawCloud(painter, centre, width, scatter);
    }
    painter.restore();
}

// The shadow goes first so that the ink covers it. The painter keeps the ink pen afterwards, and
// the font is whatever the caller has set.
void drawShadowedText(QPainter& painter, const QRectF& box, const QString& text, const QColor& ink,
                      const QColor& shadow, qreal offset) {
    painter.setPen(shadow);
    painter.drawText(box.translated(offset, offset), Qt::AlignCenter, text);
    painter.setPen(ink);
    painter.drawText(box, Qt::AlignCenter, text);
}

QImage blankCanvas(int width, int height) {
    QImage canvas(width, height, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    return canvas;
}

QImage squeezedToLogo(const QImage& design) {
    return design.scaled(320, 400, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

IndexedImage indexed(const QImage& picture, const Indexing& indexing) {
    // RGB32 guarantees one 32-bit word per pixel, which the cast of the scan lines below relies
    // on.
    const QImage opaque = picture.convertToFormat(QImage::Format_RGB32);
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(opaque.width() * opaque.height()));
    for (int y = 0; y < opaque.height(); ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(opaque.constScanLine(y));
        pixels.insert(pixels.end(), line, line + opaque.width());
    }
    IndexedImage image;
    image.width = opaque.width();
    image.height = opaque.height();
    image.bitsPerPixel = indexing.bitsPerPixel;
    image.palette = indexing.palette;
    // quantise reads the palette through a pointer into image, so the palette and width must be
    // filled in before this call.
    image.pixels =
        quantise({&pixels, image.width, &image.palette, indexing.usableEntries, indexing.ditherAmplitude});
    return image;
}

double Scatter::next(double from, double to) {
    // The unsigned state wraps at 32 bits. Its upper 24 bits give a fraction from 0 to just below
    // 1, so a shifted value of 8388608 lands halfway between from and to.
    state_ = state_ * 1664525u + 1013904223u;
    return from + (to - from) * static_cast<double>(state_ >> 8) / static_cast<double>(1u << 24);
}

}  // namespace artwork
