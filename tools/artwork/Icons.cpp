// SPDX-License-Identifier: GPL-3.0-or-later
#include "Drawing.h"
#include "Palette.h"
#include "PictureParts.h"
#include "Pictures.h"

#include <QPolygon>

namespace artwork {
namespace {

// Draws the program and installer icons from plain rectangles and polygons on a 32-unit grid. The
// shapes go onto a transparent canvas, and iconFrom then splits the result into palette indices
// and a transparency mask. The monitor can be drawn at other sizes by scaling the painter, so its
// coordinates stay in design units throughout. Later shapes cover earlier ones, which makes the
// order of the calls part of the design.
constexpr int iconSize = 32;

QImage transparentIconCanvas(int size = iconSize) {
    QImage canvas(size, size, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    return canvas;
}

// The 3-D edge of the Windows 95 controls: light above and left, dark below and right; swapped,
// the same lines make a sunken edge. Lines are one-unit bands, so that they stay on the grid of
// the 32-unit design at every size.
void drawBevel(QPainter& painter, const QRect& box, const QColor& light, const QColor& dark) {
    painter.fillRect(QRect(box.left(), box.top(), box.width(), 1), light);
    painter.fillRect(QRect(box.left(), box.top(), 1, box.height()), light);
    // The dark bands come last and so own the top right and bottom left corners. QRect's right and
    // bottom are the last pixels inside the box, so these bands do not spill over its edge.
    painter.fillRect(QRect(box.left(), box.bottom(), box.width(), 1), dark);
    painter.fillRect(QRect(box.right(), box.top(), 1, box.height()), dark);
}

// Filling twice avoids a pen, whose outline would reach one unit past the box. A 30 x 24 box at
// (1, 1) leaves a 28 x 22 face at (2, 2).
void drawOutlinedBox(QPainter& painter, const QRect& box, const QColor& fill) {
    painter.fillRect(box, Qt::black);
    painter.fillRect(box.adjusted(1, 1, -1, -1), fill);
}

void drawMonitorScreen(QPainter& painter, const QRect& screen) {
    fillVertical(painter, screen, QColor(0, 40, 160), QColor(110, 175, 245));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 230, 0));
    // The small sun needs smoothing to look round. The caller's setting is put back afterwards, so
    // that the clouds and the rest of the icon follow it again.
    const bool smooth = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawEllipse(QRectF(screen.right() - 7, screen.top() + 2, 5, 5));
    painter.setRenderHint(QPainter::Antialiasing, smooth);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRect(screen.left() + 3, screen.bottom() - 5, 8, 3));
    painter.drawEllipse(QRect(screen.left() + 6, screen.bottom() - 7, 5, 3));
}

void drawSoftwareBox(QPainter& painter) {
    const QPolygon top{QPoint(2, 9), QPoint(7, 3), QPoint(24, 3), QPoint(19, 9)};
    const QPolygon side{QPoint(19, 9), QPoint(24, 3), QPoint(24, 24), QPoint(19, 30)};
    painter.setPen(Qt::black);
    painter.setBrush(QColor(0, 200, 200));
    painter.drawPolygon(top);
    painter.setBrush(QColor(0, 90, 96));
    painter.drawPolygon(side);
    painter.setBrush(QColor(0, 140, 144));
    // The outline of drawRect falls one unit beyond the rectangle, at x 19 and y 30, where it
    // meets the edge of the side face. The yellow stripe covers x 3 to 18 and so stays inside it.
    painter.drawRect(QRect(2, 9, 17, 21));
    painter.fillRect(QRect(3, 14, 16, 3), QColor(255, 220, 0));
}

IconPicture iconFrom(const QImage& drawn) {
    PaletteBuilder colours;
    // 216 cube colours, 16 greys and 24 screen blues fill the 256 entries exactly. One more colour
    // would make build throw.
    colours.cube(6).ramp({0, 0, 0}, {255, 255, 255}, 16).ramp({0, 40, 160}, {110, 175, 245}, 24);
    QImage onPaper(drawn.size(), QImage::Format_RGB32);
    onPaper.fill(splashPaper);
    // Pixels that are partly transparent are blended with the paper colour here, as the indexed
    // picture has no alpha. The temporary painter ends with this statement, before onPaper is
    // read.
    QPainter(&onPaper).drawImage(0, 0, drawn);
    IconPicture icon{indexed(onPaper, {colours.build(256), 256, 0, 8}), {}};
    // The mask runs row by row from the top, in the same order as the indices. Alpha 127 counts as
    // transparent, 128 as solid.
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            icon.transparent.push_back(qAlpha(drawn.pixel(x, y)) < 128);
    return icon;
}

}  // namespace

// The parts are sized from the box. For the 17-unit disk at (13, 13) the shutter is 8 wide and 5
// high from x 17, its slot starts at x 22, and the label covers y 21 to 27 with ruled lines at 23
// and 25.
void drawFloppyDisk(QPainter& painter, const QRect& box, const QColor& body) {
    const QPolygon outline{box.topLeft(), QPoint(box.right() - 2, box.top()),
                           QPoint(box.right(), box.top() + 2), box.bottomRight(), box.bottomLeft()};
    painter.setPen(Qt::black);
    painter.setBrush(body);
    painter.drawPolygon(outline);
    const int shutterWidth = box.width() / 2;
    const QRect shutter(box.left() + box.width() / 4, box.top() + 1, shutterWidth, box.height() / 3);
    painter.fillRect(shutter, QColor(192, 192, 192));
    painter.fillRect(QRect(shutter.right() - shutterWidth / 3, shutter.top() + 1, 2, shutter.height() - 2),
                     body);
    const QRect label(box.left() + 2, box.top() + box.height() / 2, box.width() - 4, box.height() / 2 - 1);
    painter.fillRect(label, Qt::white);
    painter.setPen(QColor(0, 0, 192));
    for (int y = label.top() + 2; y < label.bottom(); y += 2)
        painter.drawLine(label.left() + 1, y, label.right() - 1, y);
}

void paintMonitorIcon(QPainter& painter) {
    const QColor face(192, 192, 192);
    const QColor shade(128, 128, 128);
    drawOutlinedBox(painter, QRect(1, 1, 30, 24), face);
    drawBevel(painter, QRect(2, 2, 28, 22), Qt::white, shade);
    drawBevel(painter, QRect(4, 4, 24, 17), shade, Qt::white);
    drawMonitorScreen(painter, QRect(5, 5, 22, 15));
    painter.fillRect(QRect(25, 22, 2, 1), QColor(0, 224, 0));
    // The stand shares row 24 with the monitor's frame and row 27 with the foot, so the black
    // outlines merge instead of doubling.
    drawOutlinedBox(painter, QRect(12, 24, 8, 4), shade);
    drawOutlinedBox(painter, QRect(6, 27, 20, 4), face);
    painter.fillRect(QRect(7, 28, 18, 1), Qt::white);
}

QImage drawMonitorIcon(int size) {
    QImage icon = transparentIconCanvas(size);
    QPainter painter(&icon);
    // Whole multiples of the design keep its hard pixel edges; other sizes are smoothed.
    painter.setRenderHint(QPainter::Antialiasing, size % iconSize != 0);
    // At size 64 one design unit becomes two whole pixels and stays crisp; at 48 it becomes 1.5,
    // hence the smoothing.
    painter.scale(size / double(iconSize), size / double(iconSize));
    paintMonitorIcon(painter);
    painter.end();
    return icon;
}

IconPicture programIcon() { return iconFrom(drawMonitorIcon()); }

IconPicture installerIcon() {
    QImage icon = transparentIconCanvas();
    QPainter painter(&icon);
    drawSoftwareBox(painter);
    drawFloppyDisk(painter, QRect(13, 13, 17, 17), QColor(48, 48, 64));
    // Drawing must be finished before iconFrom reads the image.
    painter.end();
    return iconFrom(icon);
}

}  // namespace artwork
