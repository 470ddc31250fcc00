// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/reading/SvgRendering.h"

#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace vantrel::logo {

namespace {

// The spare reduction is the source's pixels for each stored one, over 1.5; the resampler's best
// input is about two rendered pixels for each stored one along each axis.
constexpr double renderedPixelsPerStoredPixel = 2;
constexpr double sparePerStoredPixel = 1.5;
// Bounds a drawing whose own size is a dot or a continent.
constexpr int longestRenderedSide = 4096;

QSize renderingSize(QSizeF drawn, const SpareReduction& spare) {
    if (drawn.isEmpty()) drawn = QSizeF(1000, 1000);
    const QSize claimed = drawn.toSize().expandedTo(QSize(1, 1));
    const double reduction = std::max(spare(claimed), 1e-6);
    double scale = renderedPixelsPerStoredPixel / (reduction * sparePerStoredPixel);
    scale = std::min(scale, longestRenderedSide / std::max(drawn.width(), drawn.height()));
    return QSize(std::max(1, int(std::lround(drawn.width() * scale))),
                 std::max(1, int(std::lround(drawn.height() * scale))));
}

}  // namespace

bool looksLikeSvg(const QByteArray& bytes) {
    if (bytes.startsWith("\x1f\x8b")) return true;  // gzip: SVGZ, or Qt SVG refuses it
    const QByteArray start = bytes.left(4096).trimmed();
    const QByteArray text = start.startsWith("\xef\xbb\xbf") ? start.mid(3) : start;
    return (text.startsWith("<?xml") || text.startsWith("<svg") || text.startsWith("<!DOCTYPE svg") ||
            text.startsWith("<!--")) &&
           start.contains("<svg");
}

std::optional<QImage> renderedSvg(const QByteArray& bytes, const SpareReduction& spare) {
    QSvgRenderer renderer;
    if (!renderer.load(bytes) || !renderer.isValid()) return std::nullopt;
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    const QSize size = renderingSize(renderer.viewBoxF().size(), spare);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace vantrel::logo
