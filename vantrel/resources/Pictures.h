// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>

// The main program's artwork, built into the executable.
namespace vantrel::resources {

QPixmap programIcon();    // 32 x 32, 256 colours
QPixmap splashPicture();  // 400 x 300, 256 colours

}  // namespace vantrel::resources
