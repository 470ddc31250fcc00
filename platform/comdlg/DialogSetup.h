// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// How the common dialog's properties become the settings of Qt's own file dialog.
namespace platform::comdlg {

struct DialogSetup {
    QStringList nameFilters;     // "desc (pattern pattern)", one per entry
    QString selectedNameFilter;  // one of nameFilters
    QString directory;           // empty: where the dialog was last
    QString selectedFile;        // the preset name or patterns for the name field, or empty
};

// "desc|pattern;pattern|..." to Qt's name filters. "*.*" means every file, as on DOS; a
// description without its pattern lists every file.
QStringList nameFiltersOf(const QString& filter);

// A preset name with wildcards ("*.bmp;*.sys") lists by those patterns and stays in the name
// field: the entry with the same patterns is selected, or the patterns are offered as an entry of
// their own, first. A folder opens the dialog there; any other name is preselected.
// An index outside the list selects the first entry.
DialogSetup setupFor(const QString& filter, int filterIndex, const QString& fileName);

}  // namespace platform::comdlg
