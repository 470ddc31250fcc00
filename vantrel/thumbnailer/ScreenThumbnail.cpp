// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/thumbnailer/ScreenThumbnail.h"

#include "vantrel/logo/reading/PictureReading.h"

#include <QFileInfo>
#include <QSize>

#include <algorithm>

namespace thumbnailer {

namespace {

QSize shownSize(int width) { return {width, std::max(1, (width * 3 + 2) / 4)}; }

}  // namespace

QImage shownOnTheScreen(const QImage& screen, int width) {
    return screen.convertToFormat(QImage::Format_ARGB32)
        .scaled(shownSize(width), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage screenThumbnail(const QString& input, int width) {
    const QSize shown = shownSize(width);
    // A picture far larger than the thumbnail may be read reduced, down to the thumbnail's size.
    const vantrel::logo::SpareReduction spare = [shown](QSize claimed) {
        return std::max(1.0, std::min(double(claimed.width()) / shown.width(),
                                      double(claimed.height()) / shown.height()));
    };
    // Absolute, so that no name is taken for a DOS path such as "c:logo.sys".
    const QString path = QFileInfo(input).absoluteFilePath();
    return shownOnTheScreen(vantrel::logo::readPicture(path.toStdString(), spare), width);
}

}  // namespace thumbnailer
