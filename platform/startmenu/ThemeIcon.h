// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The icon `name` of the user's icon theme at one size, as xdg-icon-resource installs it: the PNG
// picture `png`, `size` pixels square, in $XDG_DATA_HOME/icons/hicolor/<size>x<size>/apps/. A
// shortcut shows it by that name. Throws Failure when it cannot be written.
void installThemeIcon(const QString& name, int size, const QByteArray& png);

}  // namespace platform
