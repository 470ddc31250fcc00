// SPDX-License-Identifier: GPL-3.0-or-later
#include "Drawing.h"
#include "Palette.h"
#include "PictureParts.h"
#include "Pictures.h"

#include <QLinearGradient>

namespace artwork {
namespace {

// Paints the splash picture in layers with one QPainter: paper and icon first, then the sky panel,
// the texts and the strip, each over what is already there. The finished canvas goes to indexed()
// with a palette built from ramps between the colours used in the painting. Some of those colours
// are written out again in the ramps, so a changed gradient colour has to be changed in both
// places.
constexpr int splashWidth = 400;
constexpr int splashHeight = 300;

const QString sans = QStringLiteral("Liberation Sans");
const QString serif = QStringLiteral("Liberation Serif");

const QColor paperBottom(210, 222, 242);
const QColor skyTop(20, 56, 150);
const QColor skyBottom(140, 190, 240);
const QColor navy(16, 32, 96);

void drawSkyPanel(QPainter& painter, const QRect& panel) {
    fillVertical(painter, panel, skyTop, skyBottom);
    painter.fillRect(QRect(panel.left(), panel.top(), panel.width(), 2), navy);
    // QRect::bottom() is the last row inside the panel, so the band starts one row above it: a
    // panel at 90 with height 112 ends at row 201, and the band covers rows 200 and 201.
    painter.fillRect(QRect(panel.left(), panel.bottom() - 1, panel.width(), 2), navy);
}

// The colours of the startup animation, repeated along a thin strip.
void drawCycleStrip(QPainter& painter, const QRect& strip) {
    QLinearGradient gradient(strip.topLeft(), strip.topRight());
    gradient.setColorAt(0, QColor(0, 12, 48));
    gradient.setColorAt(0.5, QColor(40, 170, 255));
    gradient.setColorAt(1, QColor(0, 12, 48));
    gradient.setSpread(QGradient::RepeatSpread);
    // Replaces the end point given to the constructor, so the gradient repeats every 100 pixels,
    // four times across a strip 400 wide. The first and last stops share one colour, which leaves
    // no seam between repeats.
    gradient.setFinalStop(strip.left() + 100, strip.top());
    painter.fillRect(strip, gradient);
}

}  // namespace

IndexedImage splashPicture() {
    QImage picture = blankCanvas(splashWidth, splashHeight);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    fillVertical(painter, picture.rect(), splashPaper, paperBottom);
    // The icon at twice its size keeps its hard pixels.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(304, 12, 64, 64), drawMonitorIcon());
    drawSkyPanel(painter, QRect(0, 90, splashWidth, 112));
    painter.setFont(fontOf(serif, 72, true, true));
    drawShadowedText(painter, QRectF(0, 92, splashWidth, 108), QStringLiteral("Vantrel 32"), Qt::white,
                     navy, 4);
    painter.setFont(fontOf(sans, 24, true));
    painter.setPen(navy);
    painter.drawText(QRectF(0, 210, splashWidth, 34), Qt::AlignCenter,
                     QStringLiteral("Zephalon Software"));
    painter.setFont(fontOf(sans, 14, false));
    painter.setPen(QColor(70, 84, 120));
    painter.drawText(QRectF(0, 244, splashWidth, 24), Qt::AlignCenter,
                     QStringLiteral("Startup and shutdown screens for Windows 95"));
    drawCycleStrip(painter, QRect(0, 284, splashWidth, 8));
    painter.end();
    PaletteBuilder colours;
    // The ramps ask for 180 of the 256 entries before the cube adds its colours.
    colours.ramp({255, 255, 255}, rgbOf(paperBottom), 32)
        .ramp(rgbOf(skyTop), rgbOf(skyBottom), 48)
        .ramp(rgbOf(skyBottom), {255, 255, 255}, 32)
        .ramp(rgbOf(navy), rgbOf(splashPaper), 32)
        .ramp({0, 12, 48}, {40, 170, 255}, 20)
        .ramp({0, 0, 0}, {255, 255, 255}, 16)
        .cube(4);
    return indexed(picture, {colours.build(256), 256, 0, 8});
}

}  // namespace artwork
