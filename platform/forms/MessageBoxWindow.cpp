// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/MessageBoxWindow.h"

#include "platform/forms/Form.h"
#include "platform/forms/Services.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace platform {

namespace {

// The window manager draws the caption in a font of its own; the desktop's title font stands in
// for it when it is the wider one.
QFontMetrics captionMetrics(const QWidget& window, const QString& caption) {
    QFont own = window.font();
    QFont desktop = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    own.setBold(true);
    desktop.setBold(true);
    const QFontMetrics ownMetrics(own);
    const QFontMetrics desktopMetrics(desktop);
    return desktopMetrics.horizontalAdvance(caption) > ownMetrics.horizontalAdvance(caption)
               ? desktopMetrics
               : ownMetrics;
}

}  // namespace

// A message box's text starts at its layout's top margin, which the style gives a window. Asked
// of the style, not of a box built to be measured: the box would have the message box's and its
// buttons' code loaded, and its icon the icon theme's index read, at every first start.
int messageBoxMargin() {
    const QWidget window;
    QStyleOption option;
    option.initFrom(&window);
    return window.style()->pixelMetric(QStyle::PM_LayoutTopMargin, &option, &window);
}

int titleBarWidth(const QString& caption, const QWidget& window) {
    const QFontMetrics metrics = captionMetrics(window, caption);
    const int barHeight =
        std::max(window.style()->pixelMetric(QStyle::PM_TitleBarHeight), metrics.height() + 6);
    const int iconAndButtons = 4 * barHeight;
    const int margins = 2 * metrics.averageCharWidth();
    return metrics.horizontalAdvance(caption) + iconAndButtons + margins;
}

void widenForCaption(Form& window, QWidget& text, std::initializer_list<QWidget*> keptRight) {
    const int extra = titleBarWidth(window.windowTitle(), window) - window.width();
    if (extra <= 0) return;
    text.resize(text.width() + extra, text.height());
    for (QWidget* control : keptRight) control->move(control->x() + extra, control->y());
    const QSize client(window.width() + extra, window.height());
    window.client()->resize(client);
    window.setFixedSize(client);
}

std::unique_ptr<QMessageBox> desktopMessageBox(const QString& text) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, programTitle(), text, QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);  // messages carry names from outside, which may look like markup
    // The box sizes itself to its text; a row as wide as the title bar needs widens it.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(titleBarWidth(programTitle(), *box), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

}  // namespace platform
