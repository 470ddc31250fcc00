// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QSize>

namespace vantrel::animation {

// The test viewer's picture as read, stretched once per tick to the size it is shown at, so that
// the repaint is a plain copy: the painter's own stretch costs more than the rest of the tick
// together. An empty size gives the picture as it is.
QImage shownAt(const QImage& picture, const QSize& size);

}  // namespace vantrel::animation
