// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/helpviewer/HelpFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

namespace platform {

namespace {

// Loads a help document in steps that each stop with a message for the user: the file must exist,
// open and begin with the marker line. Only then is it decoded and its title taken, so a result
// holds either a file or an error.
HelpLoad failed(const QString& error) { return {std::nullopt, error}; }

bool startsWithMarker(const QByteArray& content) {
    QByteArray firstLine = content.left(content.indexOf('\n'));
    if (firstLine.startsWith("\xEF\xBB\xBF")) firstLine.remove(0, 3);  // a BOM some editors add
    // Trimming drops the carriage return that a CRLF file leaves at the end of the line.
    return firstLine.trimmed() == kHelpFileMarker;
}

QString titleOf(const QString& html, const QString& path) {
    QTextDocument document;
    document.setHtml(html);
    // simplified() folds line breaks and runs of blanks, so a title of blanks alone counts as
    // empty.
    const QString title = document.metaInformation(QTextDocument::DocumentTitle).simplified();
    return title.isEmpty() ? QFileInfo(path).fileName() : title;
}

}  // namespace

HelpLoad loadHelpFile(const QString& path) {
    if (!QFileInfo::exists(path)) return failed(QStringLiteral("Cannot find the help file %1.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("Cannot read the help file %1: %2.").arg(path, file.errorString()));
    const QByteArray content = file.readAll();
    if (!startsWithMarker(content))
        return failed(
            QStringLiteral("The file %1 is not a help file that this viewer can show.").arg(path));
    const QString html = QString::fromUtf8(content);
    return {HelpFile{path, titleOf(html, path), html}, {}};
}

}  // namespace platform
