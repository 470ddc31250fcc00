// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/resources/Pictures.h"

namespace vantrel::resources {

// Loads the program's icon and splash picture as pixmaps from their Qt resource paths.
QPixmap programIcon() { return QPixmap(QStringLiteral(":/vantrel/vantrel.ico")); }

QPixmap splashPicture() { return QPixmap(QStringLiteral(":/vantrel/splash.bmp")); }

}  // namespace vantrel::resources
