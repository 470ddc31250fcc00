// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/reading/PictureFormats.h"

#include <QImageReader>

#include <set>

namespace vantrel::logo {

namespace {

// Read by the reader's own decoders, whichever of Qt's image plugins are installed.
constexpr const char* ownFormats[] = {"svg", "svgz", "webp"};

// Qt's format names are the extensions of their files.
std::set<QString> extensionsRead() {
    // Lower case and the set merge names that differ only in case, or that both Qt and ownFormats
    // supply.
    std::set<QString> extensions;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        extensions.insert(QString::fromLatin1(format).toLower());
    for (const char* format : ownFormats) extensions.insert(QString::fromLatin1(format));
    return extensions;
}

}  // namespace

QStringList formatNamesRead() {
    std::set<QString> names;
    for (const QString& extension : extensionsRead()) {
        const QString name = extension.toUpper();
        // "jpg" and "jpeg" both become "JPEG", which the set then keeps once; "tif" and "tiff"
        // likewise give one "TIFF".
        names.insert(name == u"JPG"   ? QStringLiteral("JPEG")
                     : name == u"TIF" ? QStringLiteral("TIFF")
                                      : name);
    }
    return QStringList(names.begin(), names.end());
}

QStringList fileNamePatternsRead() {
    std::set<QString> extensions = extensionsRead();
    // Added to this copy alone, so formatNamesRead never lists SYS, and before the loop, so that
    // the set sorts it into place: after "svgz", before "tif".
    extensions.insert(QStringLiteral("sys"));
    QStringList patterns;
    for (const QString& extension : extensions) patterns.append(QStringLiteral("*.") + extension);
    return patterns;
}

QString picturesFilterEntry() {
    const QString patterns = fileNamePatternsRead().join(u';');
    // A single arg call fills both places marked %1, so the label and the patterns after the bar
    // can't differ.
    return QStringLiteral("Pictures (%1)|%1").arg(patterns);
}

}  // namespace vantrel::logo
