// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/PathElision.h"

#include <QHelpEvent>
#include <QToolTip>

namespace platform {

namespace {

// Fits a path into a pixel width by measuring its last name first and leaving the folders whatever
// width remains, and shows hover tips as literal text. When the name leaves no room, or there are
// no folders, the whole path is elided in its middle.
bool isSeparator(QChar c) { return c == u'\\' || c == u'/'; }

// Where the last name starts: after the last separator that has a name after it.
qsizetype nameStart(const QString& path) {
    qsizetype end = path.size();
    while (end > 0 && isSeparator(path[end - 1])) --end;
    qsizetype start = end;
    while (start > 0 && !isSeparator(path[start - 1])) --start;
    return start;
}

}  // namespace

QString elidePath(const QString& path, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(path) <= width) return path;
    const qsizetype start = nameStart(path);
    const QString name = path.mid(start);
    const int room = width - metrics.horizontalAdvance(name);
    if (start > 0 && room > 0) {
        const QString folders = metrics.elidedText(path.left(start), Qt::ElideMiddle, room);
        // The parts were measured separately, so the joined text is measured again before it is
        // accepted.
        QString shown = folders + name;
        if (!folders.isEmpty() && metrics.horizontalAdvance(shown) <= width) return shown;
    }
    return metrics.elidedText(path, Qt::ElideMiddle, width);
}

void showPlainTip(const QHelpEvent& hover, const QString& tip, QWidget* widget) {
    QToolTip::showText(hover.globalPos(),
                       QStringLiteral("<p style='white-space:pre'>%1</p>").arg(tip.toHtmlEscaped()),
                       widget);
}

}  // namespace platform
