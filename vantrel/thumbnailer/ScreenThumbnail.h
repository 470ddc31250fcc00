// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

// A Windows 95 screen as a file manager's thumbnail.
namespace thumbnailer {

// The screen as the 4:3 screen shows it, whatever the shape of its pixels: `width` wide and
// three quarters of that high (at least one pixel).
QImage shownOnTheScreen(const QImage& screen, int width);

// The screen file at the host path `input`, read through the program's one picture reader, as
// it is shown, `width` wide. A file that cannot be read is a platform::Failure naming it.
QImage screenThumbnail(const QString& input, int width);

}  // namespace thumbnailer
