// SPDX-License-Identifier: GPL-3.0-or-later
#include "Drawing.h"
#include "Palette.h"
#include "Pictures.h"

#include <QPainterPath>
#include <QRadialGradient>
#include <QStringList>

#include <cmath>
#include <functional>
#include <numbers>

namespace artwork {
namespace {

// Paints the startup, shutdown and switch-off screens. Each is drawn at design size by a function
// passed to logoDesign, then squeezed and matched to a 256-entry palette by logoFrom. The palettes
// are built from the colours the drawing uses, so a new colour in a picture usually needs a ramp
// of its own to come out smoothly. The startup screen keeps some palette entries out of the
// matching and fills them afterwards for a band meant for colour cycling.
const QString sans = QStringLiteral("Liberation Sans");
const QString serif = QStringLiteral("Liberation Serif");

// The painting and skyColours both read these, so a change here keeps picture and palette in step.
const QColor skyTop(20, 56, 150);
const QColor skyBottom(140, 190, 240);
const QColor navyShadow(8, 20, 64);

const QRectF logoArea(0, 0, logoDesignWidth, logoDesignHeight);

// A logo's picture at its design size, drawn with antialiasing by `paint`.
QImage logoDesign(const std::function<void(QPainter&)>& paint) {
    QImage design = blankCanvas(logoDesignWidth, logoDesignHeight);
    QPainter painter(&design);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    painter.end();
    return design;
}

// A light ordered dither hides the contours between neighbouring palette entries.
constexpr int gentleDither = 8;

// The palette has 256 entries whatever usable says; usable limits which of them the picture's
// pixels may take.
IndexedImage logoFrom(const QImage& design, const PaletteBuilder& colours, std::size_t usable,
                      int dither) {
    return indexed(squeezedToLogo(design), {colours.build(256), usable, dither, 8});
}

void drawSkyWithClouds(QPainter& painter, const QRectF& area, std::uint32_t randomStart,
                       std::vector<QRectF> keepClear) {
    fillVertical(painter, area, skyTop, skyBottom);
    // The inset applies to cloud centres, so clouds can still reach past it. Sixteen is the number
    // of attempts; those that meet a keepClear box are dropped, not moved.
    drawClouds(painter, {area.adjusted(40, 30, -40, -30), 16, randomStart, std::move(keepClear)});
}

PaletteBuilder skyColours() {
    PaletteBuilder colours;
    // The parts hold 56 + 84 + 12 + 64 = 216 colours. The fan covers white cloud over six heights
    // of the sky, and the short ramp covers the edges between shadow and sky.
    colours.ramp(rgbOf(skyTop), rgbOf(skyBottom), 56)
        .fan(rgbOf(skyTop), rgbOf(skyBottom), {255, 255, 255}, 6, 14)
        .ramp(rgbOf(navyShadow), rgbOf(skyTop), 12)
        .cube(4);
    return colours;
}

void drawWordmark(QPainter& painter, const QRectF& box, int pixelSize) {
    painter.setFont(fontOf(serif, pixelSize, true, true));
    // The shadow grows with the lettering: 4.5 units at 72 pixels, 6.5 at 104.
    drawShadowedText(painter, box, QStringLiteral("Vantrel 32"), Qt::white, navyShadow, pixelSize / 16.0);
}

// Boxes span the full design width, so lines are centred on the screen. At 30 pixels the lines are
// 39 units apart and the shadow is shifted by about 2.1.
void drawCentredLines(QPainter& painter, const QFont& font, qreal top, const QStringList& lines,
                      const QColor& ink, const QColor& shadow) {
    const qreal lineHeight = font.pixelSize() * 1.3;
    painter.setFont(font);
    for (int i = 0; i < lines.size(); ++i) {
        const QRectF box(0, top + i * lineHeight, logoDesignWidth, lineHeight);
        drawShadowedText(painter, box, lines[i], ink, shadow, font.pixelSize() / 14.0);
    }
}

void drawCrescentMoon(QPainter& painter, const QPointF& centre, qreal radius) {
    QRadialGradient glow(centre, radius * 2.2);
    glow.setColorAt(0, QColor(250, 240, 200, 90));
    glow.setColorAt(1, QColor(250, 240, 200, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, radius * 2.2, radius * 2.2);
    QPainterPath disc;
    disc.addEllipse(centre, radius, radius);
    // The bite is cut out of the path instead of being painted over, so the glow and sky stay
    // visible inside the crescent. At radius 34 it sits 15.3 to the right and 8.5 up with radius
    // 28.9, which leaves the lit part at the lower left.
    QPainterPath bite;
    bite.addEllipse(centre + QPointF(radius * 0.45, -radius * 0.25), radius * 0.85, radius * 0.85);
    painter.setBrush(QColor(250, 240, 200));
    painter.drawPath(disc.subtracted(bite));
}

void drawStars(QPainter& painter, const QRectF& area) {
    Scatter scatter(1997);
    painter.setPen(Qt::NoPen);
    for (int star = 0; star < 140; ++star) {
        const QPointF at(scatter.next(area.left(), area.right()), scatter.next(area.top(), area.bottom()));
        // This is a radius, so stars are 1.6 to 5.2 units across before the squeeze.
        const double size = scatter.next(0.8, 2.6);
        painter.setBrush(QColor(235, 235, 255, static_cast<int>(scatter.next(120, 255))));
        painter.drawEllipse(at, size, size);
    }
}

// The outline starts at the bottom left corner, follows the ridge and closes along the bottom,
// which fills everything below it. The phase gives two rows of hills different shapes.
void drawHills(QPainter& painter, qreal baseline, qreal height, const QColor& colour, qreal phase) {
    QPainterPath hills(QPointF(0, logoDesignHeight));
    for (int x = 0; x <= logoDesignWidth; x += 8) {
        // The wave stays within -0.85 and 0.85, so with baseline 440 and height 70 the ridge lies
        // between y 375.25 and 434.75.
        const qreal wave = std::sin(x / 90.0 + phase) * 0.6 + std::sin(x / 37.0 + phase * 2) * 0.25;
        hills.lineTo(x, baseline - height * (0.5 + wave / 2));
    }
    hills.lineTo(logoDesignWidth, logoDesignHeight);
    hills.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(hills);
}

// Black to blue and back along a cosine, so that the cycled run has no seam.
Rgb cycledColour(int entry) {
    // Dividing by cycledEntries, not by one less, makes the step from the last entry back to the
    // first as even as its neighbours. Entry 0 has lift 0 and gives the darkest colour; the
    // halfway entry has lift 1 and gives (40, 170, 255).
    const double lift = (1 - std::cos(2 * std::numbers::pi * entry / cycledEntries)) / 2;
    const auto mix = [lift](int dark, int bright) {
        return static_cast<std::uint8_t>(std::lround(dark + (bright - dark) * lift));
    };
    return {mix(0, 40), mix(12, 170), mix(48, 255)};
}

// Writes palette entries and indices directly, so it must run on the indexed image; quantise would
// otherwise be free to choose other entries for the band. The rows are those of the 400-line logo,
// not of the design.
void paintCycledBand(IndexedImage& image) {
    constexpr int top = 378;
    constexpr int height = 12;
    constexpr int pixelsPerEntry = 4;
    for (int entry = 0; entry < cycledEntries; ++entry)
        image.palette[static_cast<std::size_t>(cycledFirstEntry + entry)] = cycledColour(entry);
    // Pixels 0 to 3 take the first cycled entry, 4 to 7 the next, and the run starts again after 4
    // * cycledEntries pixels.
    for (int y = top; y < top + height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.at(x, y) =
                static_cast<std::uint8_t>(cycledFirstEntry + (x / pixelsPerEntry) % cycledEntries);
}

}  // namespace

IndexedImage shutdownScreen() {
    const QImage design = logoDesign([](QPainter& painter) {
        const QRectF wordmark(0, 110, logoDesignWidth, 110);
        const QRectF waitLine(0, 290, logoDesignWidth, 60);
        // The wordmark's box is narrowed to x 130 to 510 and y 120 to 210, so that clouds may fill
        // the empty margins around the letters.
        drawSkyWithClouds(painter, logoArea, 95, {wordmark.adjusted(130, 10, -130, -10), waitLine});
        drawWordmark(painter, wordmark, 72);
        const QString wait = QStringLiteral("Please wait while your computer shuts down.");
        drawCentredLines(painter, fitted(fontOf(sans, 30, true), wait, 580), waitLine.top() + 10, {wait},
                         Qt::white, navyShadow);
    });
    return logoFrom(design, skyColours(), 256, gentleDither);
}

IndexedImage switchOffScreen() {
    const QColor amber(255, 150, 16);
    const QImage design = logoDesign([&](QPainter& painter) {
        const QStringList lines{QStringLiteral("It's now safe to turn off"),
                                QStringLiteral("your computer.")};
        // The size is fitted to the first line, the longer one, and both lines share it. The black
        // shadow does not show on the black canvas.
        drawCentredLines(painter, fitted(fontOf(sans, 46, true), lines[0], 560), 178, lines, amber,
                         Qt::black);
    });
    PaletteBuilder colours;
    colours.ramp({0, 0, 0}, rgbOf(amber), 128).ramp(rgbOf(amber), {255, 230, 170}, 32).cube(4);
    // No dither, so the black background stays flat instead of turning speckled.
    return logoFrom(design, colours, 256, 0);
}

IndexedImage nightSwitchOffScreen() {
    const QColor nightTop(4, 6, 28);
    const QColor horizon(72, 40, 112);
    const QColor gold(255, 222, 140);
    const QImage design = logoDesign([&](QPainter& painter) {
        // Painted from back to front: sky, stars, moon, far hills, near hills, text. The nearer
        // hills are darker and must come second to overlap the others.
        fillVertical(painter, logoArea, nightTop, horizon);
        drawStars(painter, QRectF(0, 0, logoDesignWidth, 330));
        drawCrescentMoon(painter, QPointF(520, 92), 34);
        drawHills(painter, 440, 70, QColor(30, 20, 56), 0.8);
        drawHills(painter, 470, 60, QColor(10, 8, 26), 2.9);
        const QStringList lines{QStringLiteral("It's now safe to turn off"),
                                QStringLiteral("your computer.")};
        drawCentredLines(painter, fitted(fontOf(serif, 48, true), lines[0], 540), 170, lines, gold,
                         nightTop);
        painter.setFont(fontOf(serif, 22, false, true));
        drawShadowedText(painter, QRectF(0, 300, logoDesignWidth, 40),
                         QStringLiteral("Good night from Vantrel 32"), QColor(190, 180, 230), nightTop,
                         1.5);
    });
    PaletteBuilder colours;
    // The ramps and the cube add up to 232 colours, which leaves 24 of the 256 entries free. Most
    // ramps start at the night sky's top colour because stars, moon and text fade into it.
    colours.ramp(rgbOf(nightTop), rgbOf(horizon), 80)
        .ramp(rgbOf(nightTop), {235, 235, 255}, 24)
        .ramp(rgbOf(nightTop), rgbOf(gold), 32)
        .ramp(rgbOf(nightTop), {250, 240, 200}, 24)
        .ramp({10, 8, 26}, {30, 20, 56}, 8)
        .cube(4);
    return logoFrom(design, colours, 256, gentleDither);
}

IndexedImage startupScreen() {
    const QImage design = logoDesign([](QPainter& painter) {
        // The sky ends at 440, which is about row 367 after the squeeze. The cycled band at row
        // 378 therefore lies on the black strip below it.
        const QRectF sky(0, 0, logoDesignWidth, 440);
        const QRectF wordmark(0, 120, logoDesignWidth, 140);
        const QRectF subtitle(0, 250, logoDesignWidth, 44);
        const QRectF maker(0, 372, logoDesignWidth, 34);
        drawSkyWithClouds(painter, sky, 32,
                          {wordmark.adjusted(90, 20, -90, -20), subtitle.adjusted(180, 0, -180, 0),
                           maker.adjusted(200, 0, -200, 0)});
        drawWordmark(painter, wordmark, 104);
        painter.setFont(fontOf(sans, 30, true));
        drawShadowedText(painter, subtitle, QStringLiteral("for Windows 95"), Qt::white, navyShadow, 2);
        painter.setFont(fontOf(sans, 20, true));
        drawShadowedText(painter, maker, QStringLiteral("Zephalon Software"), QColor(230, 238, 255),
                         navyShadow, 1.5);
    });
    // Matching stops before cycledFirstEntry, so no pixel of the picture uses an entry that
    // paintCycledBand is about to overwrite. The band has to be painted after this step.
    IndexedImage image = logoFrom(design, skyColours(), cycledFirstEntry, gentleDither);
    paintCycledBand(image);
    return image;
}

}  // namespace artwork
