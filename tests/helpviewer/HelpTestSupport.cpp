// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpTestSupport.h"

#include "Sandbox.h"
#include "platform/helpviewer/HelpFile.h"

#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

// Writes test files into a temporary folder, builds a small HTML help file in memory, and walks a
// parsed document to collect where its links can land and which of them stay inside it. The bytes
// from sampleHelp go through writeFile, whose returned path is what a test then loads.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    QString path = dir.filePath(name);
    writeFile(path.toStdString(),
              std::string_view(content.constData(), static_cast<std::size_t>(content.size())));
    return path;
}

QByteArray sampleHelp(int paragraphs) {
    QByteArray html = QByteArray(platform::kHelpFileMarker) +
                      "\n<html><head><title>Sample Help</title></head><body>"
                      "<h1><a name=\"contents\"></a>Contents</h1>"
                      "<p><a href=\"#last\">Last topic</a> "
                      "<a href=\"https://www.example.org/\">Example site</a></p>";
    for (int i = 0; i < paragraphs; ++i) html += "<p>Filler paragraph.</p>";
    html += "<h2><a name=\"last\"></a>Last topic</h2><p>The end.</p></body></html>";
    return html;
}

// Names and hrefs sit in the character format of each text fragment, so blocks are walked fragment
// by fragment. An href "#last" is kept as "last" and compares directly with the targets. Targets
// hold a name once, while a repeated jump is appended again.
DocumentLinks linksOf(const QTextDocument& document) {
    DocumentLinks links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            for (const QString& name : format.anchorNames()) links.targets.insert(name);
            if (format.anchorHref().startsWith(QLatin1Char('#')))
                links.internalLinks.append(format.anchorHref().mid(1));
        }
    }
    return links;
}
