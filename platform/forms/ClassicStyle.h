// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

namespace platform {

// Qt's "Windows" style, except that a menu bar's overflow button gets its icon only when it is
// first drawn. The style's own icon is read from files whose format Qt finds by loading every
// image plugin, with their libraries; the button shows only when the menus do not fit.
class ClassicStyle : public QProxyStyle {
    Q_OBJECT

public:
    ClassicStyle();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace platform
