// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class QTemporaryDir;
class QTextDocument;

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content);

// A help file of `paragraphs` filler paragraphs between its contents and a last section,
// long enough for the last section to need scrolling.
QByteArray sampleHelp(int paragraphs = 80);

struct DocumentLinks {
    QSet<QString> targets;      // named anchors and ids
    QStringList internalLinks;  // hrefs "#x", without the "#"
};
DocumentLinks linksOf(const QTextDocument& document);
