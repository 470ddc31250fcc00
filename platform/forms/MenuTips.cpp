// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/MenuTips.h"

#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolTip>

namespace platform {

namespace {

void showTip(QMenu* menu, QAction* entry) {
    const QRect place = menu->actionGeometry(entry);
    QToolTip::showText(menu->mapToGlobal(place.bottomLeft()), entry->toolTip(), menu, place);
}

}  // namespace

// The tip waits until the menu has handled the key: the first key after the menu bar opened the
// menu also gives the menu the focus, and that focus change closes any tip.
void showMenuTips(QMenu* menu) {
    menu->setToolTipsVisible(true);
    QObject::connect(menu, &QMenu::hovered, menu, [menu](QAction* entry) {
        if (entry->isEnabled()) {
            QToolTip::hideText();
            return;
        }
        QTimer::singleShot(0, menu, [menu, highlighted = QPointer<QAction>(entry)] {
            if (menu->isVisible() && highlighted && menu->activeAction() == highlighted)
                showTip(menu, highlighted);
        });
    });
}

}  // namespace platform
