// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The formats that the picture reader reads, as Qt's readers take them here and its own decoders
// (SVG and SVGZ, WebP) always, for what names them to the user.
namespace vantrel::logo {

// "BMP", "GIF", "JPEG", ... once each, in order.
QStringList formatNamesRead();

// "*.bmp", "*.gif", "*.jpeg", "*.jpg", ... in order, with "*.sys" of the logo files (bitmaps).
QStringList fileNamePatternsRead();

// A file dialog's filter entry that lists them: "Pictures (*.bmp;*.cur;...)|*.bmp;*.cur;...".
QString picturesFilterEntry();

}  // namespace vantrel::logo
