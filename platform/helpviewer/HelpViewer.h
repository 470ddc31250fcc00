// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/helpviewer/HelpFile.h"

#include <QMainWindow>
#include <QUrl>
#include <QVector>

class QPushButton;
class QTextBrowser;

namespace platform {

// One help file in a browser with Contents and Back, in the manner of Windows 95 Help.
// Back retraces the jumps made inside the file: each jump remembers where the reader was.
class HelpViewer : public QMainWindow {
    Q_OBJECT
public:
    explicit HelpViewer(const HelpFile& file, QWidget* parent = nullptr);

    void showContents();
    void goBack();
    // Follows a link to a target in this file; any other link only has its address shown.
    void openLink(const QUrl& link);

private:
    void jumpTo(const QString& anchor);
    void rememberPosition();
    void showLinkAddress(const QUrl& link);

    QTextBrowser* browser_;
    QPushButton* contentsButton_;
    QPushButton* backButton_;
    QVector<int> backPositions_;
};

}  // namespace platform
