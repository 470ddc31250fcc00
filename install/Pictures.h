// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QPixmap>

#include <map>

// The installer's artwork, built into the executable.
namespace install::pictures {

QIcon installerIcon();
QPixmap installerIconPicture();  // 32 x 32
QPixmap setupPicture();          // 115 x 190, 16 colours
// The installed program's icon, for its shortcuts: PNG files by their size in pixels.
std::map<int, QByteArray> programIcons();

}  // namespace install::pictures
