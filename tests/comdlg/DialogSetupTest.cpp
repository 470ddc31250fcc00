// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/comdlg/DialogSetup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <ostream>

// Checks how a filter string of descriptions and patterns split by bars, a one-based index and a
// preset name become the settings of a Qt file dialog. nameFiltersOf converts the filter alone;
// setupFor adds the chosen entry, the folder and the name field. PrintTo stays in QString's own
// global namespace, where GoogleTest finds it.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using platform::comdlg::nameFiltersOf;
using platform::comdlg::setupFor;

TEST(DialogSetupTest, FilterEntriesBecomeQtNameFilters) {
    struct Case {
        QString filter;
        QStringList expected;
    };
    const Case cases[] = {
        {"Bitmaps (*.bmp;*.sys)|*.bmp;*.sys", {"Bitmaps (*.bmp;*.sys) (*.bmp *.sys)"}},
        {"Bitmaps|*.BMP|All files|*.*", {"Bitmaps (*.BMP)", "All files (*)"}},
        {"Logos| *.sys ; *.bmp ;", {"Logos (*.sys *.bmp)"}},
        {"|*.sys", {"*.sys (*.sys)"}},  // no description: the patterns stand for it
        {"Everything", {"Everything (*)"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(nameFiltersOf(c.filter), c.expected) << c.filter.toStdString();
}

TEST(DialogSetupTest, TheIndexSelectsAnEntryAndAnIndexOutsideSelectsTheFirst) {
    const QString filter = "Bitmaps|*.bmp|Screens|*.sys";
    EXPECT_EQ(setupFor(filter, 2, "").selectedNameFilter, "Screens (*.sys)");
    // Two entries allow indices 1 and 2, so 0, 3 and -1 all fall back to the first.
    for (int outside : {0, 3, -1})
        EXPECT_EQ(setupFor(filter, outside, "").selectedNameFilter, "Bitmaps (*.bmp)");
    EXPECT_EQ(setupFor("", 1, "").nameFilters, QStringList{"* (*)"});
}

TEST(DialogSetupTest, AWildcardPresetListsByItsPatternsAndStaysInTheNameField) {
    const QString filter = "All files|*.*|Bitmaps (*.bmp;*.sys)|*.bmp;*.sys";
    // The preset's patterns match the second entry despite their order and case, so that entry
    // beats index 1 and none is added.
    const auto same = setupFor(filter, 1, "*.SYS;*.bmp");
    EXPECT_EQ(same.selectedNameFilter, "Bitmaps (*.bmp;*.sys) (*.bmp *.sys)");
    EXPECT_EQ(same.nameFilters.size(), 2);
    EXPECT_EQ(same.selectedFile, "*.SYS;*.bmp");
    EXPECT_EQ(same.directory, "");

    // No entry lists just this pattern, so one is put in front, making three.
    const auto own = setupFor(filter, 2, "/home/ann/pictures/*.BMP");
    EXPECT_EQ(own.nameFilters.front(), "*.BMP (*.BMP)");
    EXPECT_EQ(own.selectedNameFilter, "*.BMP (*.BMP)");
    EXPECT_EQ(own.nameFilters.size(), 3);
    EXPECT_EQ(own.directory, "/home/ann/pictures");
    EXPECT_EQ(own.selectedFile, "*.BMP");
    EXPECT_EQ(setupFor(filter, 1, "/logo?.sys").directory, "/");
}

TEST(DialogSetupTest, ARealPresetOpensItsFolderOrPreselectsTheName) {
    QTemporaryDir folder;
    const QString path = folder.path();
    EXPECT_EQ(setupFor("", 1, path).directory, path);
    EXPECT_EQ(setupFor("", 1, path).selectedFile, "");
    // Neither file is created: a name need not exist to be preselected whole.
    for (const QString& name : {QDir(path).filePath("new logo.bmp"), QString("logo.sys")}) {
        EXPECT_EQ(setupFor("", 1, name).selectedFile, name);
        EXPECT_EQ(setupFor("", 1, name).directory, "");
    }
}

}  // namespace
