// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpTestSupport.h"

#include "platform/helpviewer/HelpFile.h"
#include "platform/helpviewer/HelpViewer.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

// Shows a real help viewer on a generated help file and checks its title, its jumps, the Back and
// Contents history, and the status bar. SetUp writes and loads the file, shows the window, then
// looks up the browser and the two buttons that the tests work with. The tests emit the browser's
// signals themselves instead of clicking on text, and read the outcome from the scroll bar, the
// buttons and the status bar.
class HelpViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const platform::HelpLoad load = platform::loadHelpFile(writeFile(dir, "sample.hlp", sampleHelp()));
        ASSERT_TRUE(load.file) << load.error.toStdString();
        viewer = std::make_unique<platform::HelpViewer>(*load.file);
        viewer->show();  // anchors are scrolled to only once the browser is visible
        QApplication::processEvents();
        browser = viewer->findChild<QTextBrowser*>();
        back = viewer->findChild<QPushButton*>("back");
        contents = viewer->findChild<QPushButton*>("contents");
        // A fatal failure here keeps the test body from running, so the tests use the three
        // pointers without checking them.
        ASSERT_TRUE(browser && back && contents);
    }

    int scrollPosition() const { return browser->verticalScrollBar()->value(); }

    QTemporaryDir dir;
    std::unique_ptr<platform::HelpViewer> viewer;
    QTextBrowser* browser = nullptr;
    QPushButton* back = nullptr;
    QPushButton* contents = nullptr;
};

TEST_F(HelpViewerTest, TitleNamesTheHelpFile) { EXPECT_EQ(viewer->windowTitle(), "Sample Help - Help"); }

TEST_F(HelpViewerTest, InternalLinkJumpsAndBackReturns) {
    EXPECT_FALSE(back->isEnabled());
    emit browser->anchorClicked(QUrl("#last"));
    EXPECT_GT(scrollPosition(), 0);
    EXPECT_TRUE(back->isEnabled());

    back->click();
    EXPECT_EQ(scrollPosition(), 0);
    EXPECT_FALSE(back->isEnabled());
}

TEST_F(HelpViewerTest, ContentsReturnsToTheTopAndCanBeRetraced) {
    emit browser->anchorClicked(QUrl("#last"));
    const int atLastTopic = scrollPosition();
    contents->click();
    EXPECT_EQ(scrollPosition(), 0);
    // Two steps are on the history now: the link and Contents. The first Back undoes Contents, the
    // second undoes the link.
    back->click();
    EXPECT_EQ(scrollPosition(), atLastTopic);
    back->click();
    EXPECT_EQ(scrollPosition(), 0);
}

TEST_F(HelpViewerTest, ExternalLinkIsShownNotFollowed) {
    const QString text = browser->toPlainText();
    emit browser->anchorClicked(QUrl("https://www.example.org/"));
    QApplication::processEvents();
    EXPECT_EQ(browser->toPlainText(), text);
    // An empty source shows that the browser itself loaded no URL.
    EXPECT_TRUE(browser->source().isEmpty());
    EXPECT_EQ(scrollPosition(), 0);
    EXPECT_FALSE(back->isEnabled());
    EXPECT_EQ(viewer->statusBar()->currentMessage(), "https://www.example.org/");
}

TEST_F(HelpViewerTest, HoverShowsOnlyAddressesOutsideTheFile) {
    QStatusBar* status = viewer->statusBar();
    emit browser->highlighted(QUrl("https://www.example.org/"));
    EXPECT_EQ(status->currentMessage(), "https://www.example.org/");
    // QTextBrowser sends an empty URL when the pointer leaves a link, so this stands for the end
    // of the hover.
    emit browser->highlighted(QUrl());
    EXPECT_TRUE(status->currentMessage().isEmpty());
    emit browser->highlighted(QUrl("#last"));
    EXPECT_TRUE(status->currentMessage().isEmpty());
}

}  // namespace
