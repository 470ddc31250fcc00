// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/MenuTips.h"

#include <QMenu>
#include <QToolTip>

namespace platform {

// Turns each highlight of a menu entry into showing or hiding a tip; the menu is also the
// connection's context, so the captured pointer never outlives it.
void showMenuTips(QMenu* menu) {
    menu->setToolTipsVisible(true);
    QObject::connect(menu, &QMenu::hovered, menu, [menu](QAction* entry) {
        if (entry->isEnabled()) {
            QToolTip::hideText();
            return;
        }
        const QRect place = menu->actionGeometry(entry);
        QToolTip::showText(menu->mapToGlobal(place.bottomLeft()), entry->toolTip(), menu, place);
    });
}

}  // namespace platform
