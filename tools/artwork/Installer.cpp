// SPDX-License-Identifier: GPL-3.0-or-later
#include "Drawing.h"
#include "Palette.h"
#include "PictureParts.h"
#include "Pictures.h"

#include <QPolygon>

namespace artwork {
namespace {

// Paints the installer's side picture: a software box with two floppy disks in front of a blue to
// black gradient. The box faces come first, then the lettering on the front face, then the disks
// that overlap its lower part. The finished picture is reduced to the sixteen Windows colours with
// strong dithering.
constexpr int pictureWidth = 115;
constexpr int pictureHeight = 190;

// Sixteen colours cannot anti-alias, so the lettering is drawn with hard edges.
QFont hardEdged(QFont font) {
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// The top and side faces are the front's edges pushed depth units right and up. With the front at
// (20, 40) and depth 14, the back edge of the top lies at y 26. The front is drawn last so that
// its outline covers the shared edges.
void drawBoxFaces(QPainter& painter, const QRect& front, int depth) {
    const QPolygon top{front.topLeft(), front.topLeft() + QPoint(depth, -depth),
                       front.topRight() + QPoint(depth, -depth), front.topRight()};
    const QPolygon side{front.topRight(), front.topRight() + QPoint(depth, -depth),
                        front.bottomRight() + QPoint(depth, -depth), front.bottomRight()};
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawPolygon(top);
    painter.setBrush(QColor(128, 128, 128));
    painter.drawPolygon(side);
    painter.setBrush(QColor(192, 192, 192));
    painter.drawRect(front);
}

void drawBoxLettering(QPainter& painter, const QRect& front) {
    // Starting one unit in and being one unit narrower keeps the banner between the outlines at x
    // 20 and 84.
    const QRect banner(front.left() + 1, front.top() + 6, front.width() - 1, 20);
    painter.fillRect(banner, QColor(0, 0, 128));
    painter.setPen(Qt::white);
    painter.setFont(hardEdged(fontOf(QStringLiteral("Liberation Sans"), 15, true)));
    painter.drawText(banner, Qt::AlignCenter, QStringLiteral("Vantrel"));
    painter.setPen(QColor(0, 0, 128));
    painter.setFont(hardEdged(fontOf(QStringLiteral("Liberation Serif"), 40, true, true)));
    painter.drawText(QRect(front.left(), banner.bottom() + 4, front.width(), 44), Qt::AlignCenter,
                     QStringLiteral("32"));
    painter.fillRect(QRect(front.left() + 1, banner.bottom() + 52, front.width() - 1, 4),
                     QColor(255, 255, 0));
}

}  // namespace

IndexedImage installerPicture() {
    QImage picture = blankCanvas(pictureWidth, pictureHeight);
    QPainter painter(&picture);
    fillVertical(painter, picture.rect(), QColor(0, 0, 255), Qt::black);
    const QRect front(20, 40, 64, 100);
    drawBoxFaces(painter, front, 14);
    drawBoxLettering(painter, front);
    drawFloppyDisk(painter, QRect(50, 116, 44, 44), QColor(128, 128, 128));
    drawFloppyDisk(painter, QRect(10, 136, 44, 44), QColor(0, 128, 128));
    painter.end();
    // Amplitude 60 shifts channels by up to 28 either way, which breaks the gradient into patterns
    // of the few colours available. Sixteen entries fit in 4 bits.
    return indexed(picture, {windowsSixteenColours(), 16, 60, 4});
}

}  // namespace artwork
