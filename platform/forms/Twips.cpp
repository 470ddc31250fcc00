// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace platform {

// Converts between design twips and screen pixels by one ratio, taken from the primary screen's
// horizontal dpi and used for both axes. Without a screen it assumes 96 dpi and 640 x 480 pixels.
double twipsPerPixel() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    return 1440.0 / dpi;
}

int toPixels(int twips) { return static_cast<int>(std::lround(twips / twipsPerPixel())); }

int toTwips(int pixels) { return static_cast<int>(std::lround(pixels * twipsPerPixel())); }

// Each value is rounded by itself: at 15 twips a pixel, left 110 and width 110 give 7 and 7, so
// the right edge is at 14, although 220 twips alone round to 15.
QRect twipsRect(int left, int top, int width, int height) {
    return {toPixels(left), toPixels(top), toPixels(width), toPixels(height)};
}

QSize twipsSize(int width, int height) { return {toPixels(width), toPixels(height)}; }

void place(QWidget* control, const TwipsGeometry& geometry) {
    control->setGeometry(twipsRect(geometry.left, geometry.top, geometry.width, geometry.height));
}

QSize screenTwips() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize pixels = screen ? screen->size() : QSize(640, 480);
    return {toTwips(pixels.width()), toTwips(pixels.height())};
}

int centredOffset(int screenTwips, int windowTwips) {
    const float half = static_cast<float>(screenTwips - windowTwips) / 2.0f;
    // The cast alone would cut towards zero and turn -2.5 into -2.
    return static_cast<int>(std::floor(half));
}

}  // namespace platform
