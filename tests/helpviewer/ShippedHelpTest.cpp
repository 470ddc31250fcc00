// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpTestSupport.h"

#include "platform/helpviewer/HelpFile.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// Loads the help file from the source tree through the help viewer's own loader and checks what a
// reader would get from it. SetUp() runs anew before each test and fills title, document and text;
// if loading fails, its fatal assertion keeps the test body from running. Links are checked
// against the anchors in the document, wording against its plain text, where the markup is already
// resolved.
const QString kShippedHelp = QStringLiteral(VANTREL_SOURCE_DIR "/vantrel/resources/text/vantrel.hlp");

class ShippedHelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        const platform::HelpLoad load = platform::loadHelpFile(kShippedHelp);
        ASSERT_TRUE(load.file) << load.error.toStdString();
        title = load.file->title;
        // The plain text is taken from the document, so the HTML has to be set first.
        document.setHtml(load.file->html);
        text = document.toPlainText();
    }

    QString title;
    QTextDocument document;
    QString text;
};

TEST_F(ShippedHelpTest, IsTitledAfterTheProgram) { EXPECT_EQ(title, "Vantrel 32"); }

TEST_F(ShippedHelpTest, EveryContentsEntryAndJumpReachesATopic) {
    const DocumentLinks links = linksOf(document);
    for (const char* topic : {"contents", "about", "drivec", "select", "change", "restore", "view", "edit",
                              "size", "animation", "testviewer", "configure", "trouble", "more"})
        EXPECT_TRUE(links.targets.contains(topic)) << topic;
    // The loop below would pass on an empty list, so a minimum is asked for first: 14, as many as
    // the topics named above.
    EXPECT_GE(links.internalLinks.size(), 14);
    for (const QString& link : links.internalLinks)
        EXPECT_TRUE(links.targets.contains(link)) << link.toStdString();
}

TEST_F(ShippedHelpTest, UsesTheProgramsOwnCaptionsAndMessages) {
    // Phrases must match the plain text exactly, in spelling, capitals and spacing. "Animatation
    // Maker" and the two spaces after "size." count, so correcting them in the help alone fails
    // here.
    for (const char* phrase :
         {"Change Startup", "Change Shutdown", "Change Turn Off", "Restore Startup", "Restore Shutdown",
          "Restore Turn Off", "File > Restore...", "Restore All", "Animate it..", "Edit > Edit Bitmap",
          "Tools > Configure...", "Animatation Maker", "Reverse Animated Pallette Entries",
          "Starting Entry", "129078 bytes", "Please Type Full Path eg C:\\directory\\",
          "The startup logo is already set to default.",
          "Vantrel cannot find the shutdown screen file: Try looking in the vantrel directory\"",
          "Vantrel cannot locate the shutdown file: Try looking in the vantrel directory.",
          // One text on two lines. NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
          "Warning the file you selected may not be the correct size.  However it may still "
          "work.  See help for more info.",
          "Warning the file you selected may not be the correct size.  See help for more info.",
          "The startup screen is set to default.",
          "Error, -the file could not be found.  Try selecting a file, should this problem "
          "persist contact Zephalon",
          "~/.local/share/vantrel/drive_c"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(phrase))) << phrase;
}

// Opening the Restore... menu once restored every screen, and a run-time error once ended the
// program; neither does now, and the help says what the program does instead.
TEST_F(ShippedHelpTest, SaysThatTheRestoreMenuChangesNothingAndARunTimeErrorLeavesVantrelOpen) {
    for (const char* outdated :
         {"menu already restores all three", "Vantrel closes", "start Vantrel again"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(outdated))) << outdated;
    // simplified() folds line breaks and runs of spaces into one space, so a sentence is found
    // however the help file wraps it. The phrases here must therefore be written with single
    // spaces.
    for (const char* said :
         {"Opening the File > Restore... menu changes nothing: a screen is restored only when you "
          "choose its item.",
          "The command stops there and Vantrel stays open."})
        EXPECT_TRUE(text.simplified().contains(QString::fromUtf8(said))) << said;
}

}  // namespace
