// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QPixmap>

// The installer's artwork, built into the executable.
namespace install::pictures {

QIcon installerIcon();
QPixmap installerIconPicture();  // 32 x 32
QPixmap setupPicture();          // 115 x 190, 16 colours

}  // namespace install::pictures
