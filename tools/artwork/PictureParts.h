// SPDX-License-Identifier: GPL-3.0-or-later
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

// The program icon in the 32 x 32 units of its design, on a transparent ground: painted into
// any device (a vector file), or drawn as a picture of size x size pixels.
void paintMonitorIcon(QPainter& painter);
QImage drawMonitorIcon(int size = 32);
void drawFloppyDisk(QPainter& painter, const QRect& box, const QColor& body);

}  // namespace artwork
