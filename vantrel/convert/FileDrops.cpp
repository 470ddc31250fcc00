// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/convert/FileDrops.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <optional>

namespace vantrel::convert {

namespace {

// Takes the first local file in the order of the drop and passes over web addresses; nothing when
// there is none.
std::optional<QString> firstLocalFile(const QMimeData* data) {
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return std::nullopt;
}

}  // namespace

FileDrops::FileDrops(QWidget* window, std::initializer_list<QWidget*> controls) : QObject(window) {
    window->setAcceptDrops(true);
    window->installEventFilter(this);
    // The controls see a drop before the window does, so each needs the filter itself.
    for (QWidget* control : controls) control->installEventFilter(this);
}

bool FileDrops::eventFilter(QObject* /*watched*/, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    // Qt's drag enter and drag move events derive from QDropEvent, so the cast holds for all three
    // types.
    auto* drop = static_cast<QDropEvent*>(event);
    const std::optional<QString> file = firstLocalFile(drop->mimeData());
    if (!file) return false;
    // Enter and move are accepted as well, as Qt delivers no drop to a widget that refused the
    // drag; only the drop itself is reported.
    drop->acceptProposedAction();
    if (type == QEvent::Drop) emit dropped(*file);
    return true;
}

}  // namespace vantrel::convert
