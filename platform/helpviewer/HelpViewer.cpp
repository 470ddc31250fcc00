// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/helpviewer/HelpViewer.h"

#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace platform {

namespace {

// Shows a help file in a text browser with Contents and Back buttons. Activated links come to
// openLink, which scrolls to a target in the same file and only displays other addresses in the
// status bar. Contents and jumps first store the scroll position on a stack, which Back pops. A
// link counts as inside the file when it is a bare fragment: "#x" does, "page#x" does not.
bool isTargetInThisFile(const QUrl& link) {
    return link.scheme().isEmpty() && link.path().isEmpty() && link.hasFragment();
}

QPushButton* makeButton(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

QString windowTitleFor(const HelpFile& file) { return QStringLiteral("%1 - Help").arg(file.title); }

}  // namespace

HelpViewer::HelpViewer(const HelpFile& file, QWidget* parent)
    : QMainWindow(parent),
      browser_(new QTextBrowser),
      contentsButton_(makeButton(QStringLiteral("&Contents"), "contents", this)),
      backButton_(makeButton(QStringLiteral("&Back"), "back", this)) {
    setWindowTitle(windowTitleFor(file));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contentsButton_);
    buttons->addWidget(backButton_);
    buttons->addStretch();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addLayout(buttons);
    // The browser was made without a parent; adding it here gives it to the central widget, which
    // then owns it.
    layout->addWidget(browser_);
    setCentralWidget(central);
    statusBar();  // made now, so that showing a link address does not resize the page

    // Links are handled here: only jumps inside the file are followed.
    browser_->setOpenLinks(false);
    browser_->setFont(QFont(QStringLiteral("Liberation Sans"), 10));
    browser_->document()->setDocumentMargin(8);
    browser_->setHtml(file.html);
    backButton_->setEnabled(false);

    connect(contentsButton_, &QPushButton::clicked, this, &HelpViewer::showContents);
    connect(backButton_, &QPushButton::clicked, this, &HelpViewer::goBack);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpViewer::openLink);
    connect(browser_, qOverload<const QUrl&>(&QTextBrowser::highlighted), this,
            &HelpViewer::showLinkAddress);

    // The size must be set before the move, which subtracts half of it: a 600 x 520 window has its
    // centre at (299, 259), so around a screen centre of (959, 539) it goes to (660, 280).
    resize(600, 520);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void HelpViewer::showContents() {
    rememberPosition();
    browser_->verticalScrollBar()->setValue(0);
}

void HelpViewer::goBack() {
    if (backPositions_.isEmpty()) return;
    browser_->verticalScrollBar()->setValue(backPositions_.takeLast());
    backButton_->setEnabled(!backPositions_.isEmpty());
}

// The fragment is decoded before the search, so "#a%20b" looks for the anchor "a b".
void HelpViewer::openLink(const QUrl& link) {
    if (isTargetInThisFile(link))
        jumpTo(link.fragment(QUrl::FullyDecoded));
    else
        showLinkAddress(link);
}

void HelpViewer::jumpTo(const QString& anchor) {
    // Stored before the scroll, since afterwards the bar already holds the new position.
    rememberPosition();
    browser_->scrollToAnchor(anchor);
}

void HelpViewer::rememberPosition() {
    backPositions_.append(browser_->verticalScrollBar()->value());
    backButton_->setEnabled(true);
}

// Only addresses outside the file are worth reading; leaving a link clears the line.
void HelpViewer::showLinkAddress(const QUrl& link) {
    if (link.isEmpty() || isTargetInThisFile(link))
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(link.toDisplayString());
}

}  // namespace platform
