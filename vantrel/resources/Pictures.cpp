// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/resources/Pictures.h"

#include <QImageReader>

namespace vantrel::resources {

namespace {

// Read by the format they are in: Qt would otherwise load every image plugin (and their
// libraries) to ask whether one of them claims a built-in format. Nor does the pixmap cache
// keep a copy, as it does of a pixmap loaded by file name.
QImage builtIn(const char* path, const char* format) {
    QImageReader reader(QString::fromLatin1(path), format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

}  // namespace

QPixmap programIcon() { return QPixmap::fromImage(builtIn(":/vantrel/vantrel.ico", "ico")); }

QPixmap splashPicture() { return QPixmap::fromImage(builtIn(":/vantrel/splash.bmp", "bmp")); }

}  // namespace vantrel::resources
