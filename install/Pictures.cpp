// SPDX-License-Identifier: GPL-3.0-or-later
#include "install/Pictures.h"

#include <QDir>
#include <QFile>

namespace install::pictures {

// Loads the installer's pictures from Qt resources under :/install, and collects the program's
// icons as undecoded PNG bytes keyed by size.
QIcon installerIcon() { return QIcon(QStringLiteral(":/install/install.ico")); }

QPixmap installerIconPicture() { return QPixmap(QStringLiteral(":/install/install.ico")); }

QPixmap setupPicture() { return QPixmap(QStringLiteral(":/install/setup.bmp")); }

// Named vantrel-SIZE.png.
std::map<int, QByteArray> programIcons() {
    std::map<int, QByteArray> icons;
    const QDir artwork(QStringLiteral(":/install"), QStringLiteral("vantrel-*.png"));
    for (const QString& name : artwork.entryList()) {
        QFile picture(artwork.filePath(name));
        // The key comes from the name: vantrel-48.png gives "48.png" after the hyphen, and without
        // its last four characters 48. A file that cannot be opened is left out.
        if (picture.open(QIODevice::ReadOnly))
            icons[name.section(QLatin1Char('-'), 1).chopped(4).toInt()] = picture.readAll();
    }
    return icons;
}

}  // namespace install::pictures
