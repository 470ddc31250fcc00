// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Window designs are in twips (1/1440 inch): 15 twips a pixel at 96 dpi. The conversion follows
// the screen's logical dpi, as the designs' Windows 95 did.
namespace platform {

double twipsPerPixel();
int toPixels(int twips);
int toTwips(int pixels);
QRect twipsRect(int left, int top, int width, int height);
QSize twipsSize(int width, int height);

// Every control is placed by its design's twips geometry: Left, Top, Width x Height.
struct TwipsGeometry {
    int left;
    int top;
    int width;
    int height;
};
void place(QWidget* control, const TwipsGeometry& geometry);

// The screen's size in twips (Screen.Width, Screen.Height).
QSize screenTwips();

// Left = Int((screen - window) / 2) for one axis: the difference halved in single precision,
// rounded down (-2.5 gives -3); a negative result is kept.
int centredOffset(int screenTwips, int windowTwips);

}  // namespace platform
