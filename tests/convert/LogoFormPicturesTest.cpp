// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogoFormFixture.h"

#include <gtest/gtest.h>

namespace {

// The logo maker tells an unreadable picture in the main window's words, and its dialog lists the
// pictures that the main window's lists, SVG among them.
TEST_F(LogoFormTest, APictureIsReadAndListedAsTheMainWindowReadsAndListsIt) {
    // The name passes for a picture and only the content does not, so the failure comes from
    // reading the file.
    writeFile(driveC() / "pics" / "notes.png", "these are words, not pixels");
    const QString notes = QStringLiteral("c:\\pics\\notes.png");
    LogoForm* form = openFromToolsMenu();
    form->useSource(notes);
    waitForPreview(form);
    mainWindow()->selectPath(notes);
    // The first text is the logo maker's, the second the main window's for the same file.
    ASSERT_EQ(fakes.messageBoxes.texts.size(), 2u);
    EXPECT_EQ(fakes.messageBoxes.texts[0], fakes.messageBoxes.texts[1]);
    EXPECT_TRUE(fakes.messageBoxes.texts[0].startsWith(
        "The file c:\\pics\\notes.png cannot be read as a picture.\n\nIt is not in a format that is read "
        "here; those are "))
        << fakes.messageBoxes.texts[0].toStdString();
    EXPECT_FALSE(form->Save->isEnabled());

    // Each dialog gets its own cancel; only the filters they were opened with matter below.
    answerDialog(std::nullopt);
    form->Pick->click();
    answerDialog(std::nullopt);
    mainWindow()->Openf->trigger();
    ASSERT_EQ(fakes.fileDialogs.requests.size(), 2u);
    // A filter alternates labels and patterns, so 4 parts are two entries and 6 are three. The
    // maker's first entry must equal the main window's second, which starts at part 2.
    const QStringList own = fakes.fileDialogs.requests[0].filter.split(u'|');
    const QStringList main = fakes.fileDialogs.requests[1].filter.split(u'|');
    ASSERT_EQ(own.size(), 4);
    ASSERT_EQ(main.size(), 6);
    EXPECT_EQ(own.mid(0, 2), main.mid(2, 2));
    EXPECT_TRUE(own[1].split(u';').contains("*.svg"));
    EXPECT_TRUE(own[1].split(u';').contains("*.svgz"));
    EXPECT_EQ(own[2], "All Files (*.*)");
}

}  // namespace
