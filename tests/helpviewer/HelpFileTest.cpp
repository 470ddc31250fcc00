// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpTestSupport.h"

#include "platform/helpviewer/HelpFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::kHelpFileMarker;
using platform::loadHelpFile;

namespace {

// Writes small files into a temporary directory, loads them with loadHelpFile() and checks the
// outcome. A successful load carries a file with its title, path and HTML; a refused one has no
// file and an error text that names the path. QTemporaryDir removes the directory with the
// fixture, so tests do not see one another's files.
class HelpFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
};

TEST_F(HelpFileTest, LoadsTitleAndDocument) {
    const QString path = writeFile(dir, "sample.hlp", sampleHelp());
    const platform::HelpLoad load = loadHelpFile(path);
    ASSERT_TRUE(load.file) << load.error.toStdString();
    EXPECT_EQ(load.file->title, "Sample Help");
    EXPECT_EQ(load.file->path, path);
    EXPECT_TRUE(load.file->html.contains("Last topic"));
}

TEST_F(HelpFileTest, FileWithoutTitleIsNamedAfterTheFile) {
    const QString path =
        writeFile(dir, "untitled.hlp", QByteArray(kHelpFileMarker) + "\n<p>Text only</p>");
    const platform::HelpLoad load = loadHelpFile(path);
    ASSERT_TRUE(load.file);
    // The fallback title is the bare file name, without the directory.
    EXPECT_EQ(load.file->title, "untitled.hlp");
}

TEST_F(HelpFileTest, MarkerLineMayCarryBomAndCarriageReturn) {
    // The byte order mark stands before the marker and the carriage return after it, so the marker
    // is found only if both are set aside.
    const QString path = writeFile(dir, "dos.hlp",
                                   "\xEF\xBB\xBF" + QByteArray(kHelpFileMarker) +
                                       "\r\n<html><head><title>DOS</title></head></html>\r\n");
    const platform::HelpLoad load = loadHelpFile(path);
    ASSERT_TRUE(load.file) << load.error.toStdString();
    EXPECT_EQ(load.file->title, "DOS");
}

TEST_F(HelpFileTest, MissingFileIsReportedWithItsPath) {
    const QString path = dir.filePath("vantrel.hlp");
    const platform::HelpLoad load = loadHelpFile(path);
    EXPECT_FALSE(load.file);
    EXPECT_EQ(load.error, "Cannot find the help file " + path + ".");
}

TEST_F(HelpFileTest, DirectoryCannotBeRead) {
    const platform::HelpLoad load = loadHelpFile(dir.path());
    EXPECT_FALSE(load.file);
    // Only the start of the message is compared; whatever follows the path is left open.
    EXPECT_TRUE(load.error.startsWith("Cannot read the help file " + dir.path()))
        << load.error.toStdString();
}

TEST_F(HelpFileTest, RefusesFilesWithoutTheMarker) {
    // The last case does contain the marker, but on its second line, so the position counts as
    // well. The binary case passes its length of 8, because without it QByteArray would stop at
    // the first zero byte.
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"empty.hlp", QByteArray()},
        {"plain.hlp", "<html><head><title>Plain</title></head></html>"},
        {"winhelp.hlp", QByteArray("\x3F\x5F\x03\x00\x36\x00\x00\x00", 8)},
        {"later.hlp", "<html>\n" + QByteArray(kHelpFileMarker) + "\n</html>"},
    };
    for (const auto& c : cases) {
        const QString path = writeFile(dir, c.name, c.content);
        const platform::HelpLoad load = loadHelpFile(path);
        EXPECT_FALSE(load.file) << c.name;
        EXPECT_EQ(load.error, "The file " + path + " is not a help file that this viewer can show.")
            << c.name;
    }
}

}  // namespace
