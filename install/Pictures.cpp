// SPDX-License-Identifier: GPL-3.0-or-later
#include "install/Pictures.h"

namespace install::pictures {

// Loads the artwork from Qt resource paths; the two pixmap functions need the application object
// to exist before they run.
QIcon installerIcon() { return QIcon(QStringLiteral(":/install/install.ico")); }

QPixmap installerIconPicture() { return QPixmap(QStringLiteral(":/install/install.ico")); }

QPixmap setupPicture() { return QPixmap(QStringLiteral(":/install/setup.bmp")); }

}  // namespace install::pictures
