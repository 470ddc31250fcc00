// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

namespace platform {

// The picture loader (LoadPicture): reads a picture from a DOS or host path by its content,
// whatever the file's extension. A file that is missing, unreadable, not a picture, damaged or
// too large to hold is a numbered platform::Failure naming the path.
QPixmap loadPicture(const QString& path);

// The same reading, giving the image as the file holds it (a 256-colour bitmap stays indexed),
// for a caller that converts it once to what it shows.
QImage loadImage(const QString& path);

}  // namespace platform
