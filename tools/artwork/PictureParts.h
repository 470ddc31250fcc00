#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

// Pieces that more than one picture shows.
namespace artwork {

// The light ground of the splash picture's top-left corner, where the version label and the
// icon sit; icons written as plain bitmaps are filled with it.
inline const QColor splashPaper(250, 250, 252);

// The program icon as drawn, 32 x 32 on a transparent ground.
QImage drawMonitorIcon();
void drawFloppyDisk(QPainter& painter, const QRect& box, const QColor& body);

}  // namespace artwork
