// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/comdlg/DialogSetup.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace platform::comdlg {

namespace {

// Turns a pipe-separated filter, an index counted from 1 and a preset file name into the values
// that Qt's file dialog takes. entriesOf() cuts the filter into descriptions and pattern lists,
// nameFilter() joins such a pair into Qt's form, and setupFor() picks the selected entry and sorts
// the preset into a folder, a name or wildcard patterns. Position i in entriesOf() and in
// nameFiltersOf() means the same entry, and setupFor() relies on that when it finds a match in one
// list and selects from the other.
bool hasWildcard(const QString& name) { return name.contains(u'*') || name.contains(u'?'); }

// Qt's "*.*" wants a dot in the name; DOS lists every file with it.
QStringList patternsOf(const QString& patternList) {
    QStringList patterns;
    for (const QString& part : patternList.split(u';', Qt::SkipEmptyParts)) {
        const QString pattern = part.trimmed();
        if (!pattern.isEmpty())
            patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
    }
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    return patterns;
}

QString nameFilter(QString description, const QStringList& patterns) {
    if (description.trimmed().isEmpty()) description = patterns.join(u';');
    return description + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

// Ignores case and order, so "*.BMP;*.sys" equals "*.sys;*.bmp". The lists come by value because
// both are lowered and sorted here.
bool samePatterns(QStringList a, QStringList b) {
    const auto lower = [](QStringList& list) {
        for (QString& pattern : list) pattern = pattern.toLower();
        list.sort();
    };
    lower(a);
    lower(b);
    return a == b;
}

struct Entry {
    QString description;
    QStringList patterns;
};

std::vector<Entry> entriesOf(const QString& filter) {
    std::vector<Entry> entries;
    if (filter.isEmpty()) return entries;
    const QStringList parts = filter.split(u'|');
    // Steps over pairs: "Text|*.txt|All" gives parts 0 and 1, then part 2 alone, whose absent
    // pattern list becomes "*".
    for (qsizetype i = 0; i < parts.size(); i += 2)
        entries.push_back({parts[i], patternsOf(i + 1 < parts.size() ? parts[i + 1] : QString())});
    return entries;
}

}  // namespace

QStringList nameFiltersOf(const QString& filter) {
    QStringList filters;
    for (const Entry& entry : entriesOf(filter)) filters << nameFilter(entry.description, entry.patterns);
    return filters;
}

DialogSetup setupFor(const QString& filter, int filterIndex, const QString& fileName) {
    const std::vector<Entry> entries = entriesOf(filter);
    DialogSetup setup;
    setup.nameFilters = nameFiltersOf(filter);
    if (setup.nameFilters.isEmpty()) setup.nameFilters << nameFilter(QString(), {QStringLiteral("*")});
    const int index = filterIndex >= 1 && filterIndex <= setup.nameFilters.size() ? filterIndex : 1;
    setup.selectedNameFilter = setup.nameFilters[index - 1];

    const qsizetype slash = fileName.lastIndexOf(u'/');
    const QString folder = slash >= 0 ? fileName.left(std::max<qsizetype>(slash, 1)) : QString();
    // Without a slash, lastIndexOf() gives -1 and mid(0) takes the whole name.
    const QString name = fileName.mid(slash + 1);
    if (hasWildcard(name)) {
        setup.directory = folder;
        setup.selectedFile = name;
        const QStringList patterns = patternsOf(name);
        const auto same = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) {
            return samePatterns(entry.patterns, patterns);
        });
        if (same != entries.end()) {
            setup.selectedNameFilter = setup.nameFilters[same - entries.begin()];
        } else {
            // The preset serves as its own description: "*.bmp;*.sys" becomes "*.bmp;*.sys (*.bmp
            // *.sys)".
            setup.selectedNameFilter = nameFilter(name, patterns);
            setup.nameFilters.prepend(setup.selectedNameFilter);
        }
    } else if (!fileName.isEmpty() && QFileInfo(fileName).isDir()) {
        setup.directory = fileName;
    } else {
        setup.selectedFile = fileName;
    }
    return setup;
}

}  // namespace platform::comdlg
