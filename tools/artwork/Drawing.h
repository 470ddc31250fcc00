// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Images.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <vector>

// Shared strokes of the pictures: fonts, gradients, clouds and the step from a drawn picture to
// its palette indices.
namespace artwork {

// The logo screens are drawn at the 4:3 shape Windows shows them in, then squeezed to 320 x 400.
inline constexpr int logoDesignWidth = 640;
inline constexpr int logoDesignHeight = 480;

// A font of one of the Liberation families by pixel size; a missing family stops the build
// rather than letting a stand-in change the pictures.
QFont fontOf(const QString& family, int pixelSize, bool bold, bool italic = false);
// The font made smaller until the text fits the width.
QFont fitted(QFont font, const QString& text, qreal width);

Rgb rgbOf(const QColor& colour);

void fillVertical(QPainter& painter, const QRectF& area, const QColor& top, const QColor& bottom);
struct CloudField {
    QRectF area;  // where cloud centres fall
    int count = 0;
    std::uint32_t randomStart = 0;
    std::vector<QRectF> keepClear;  // text boxes no cloud may cover
};
void drawClouds(QPainter& painter, const CloudField& field);
void drawShadowedText(QPainter& painter, const QRectF& box, const QString& text, const QColor& ink,
                      const QColor& shadow, qreal offset);

QImage blankCanvas(int width, int height);
QImage squeezedToLogo(const QImage& design);

struct Indexing {
    std::vector<Rgb> palette;
    std::size_t usableEntries = 0;
    int ditherAmplitude = 0;
    int bitsPerPixel = 8;
};
IndexedImage indexed(const QImage& picture, const Indexing& indexing);

// A small generator with a fixed start, so that scattered stars and clouds land the same on every build.
class Scatter {
public:
    explicit Scatter(std::uint32_t randomStart) : state_(randomStart) {}
    double next(double from, double to);

private:
    std::uint32_t state_;
};

}  // namespace artwork
