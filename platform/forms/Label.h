// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/Twips.h"

#include <QLabel>

namespace platform {

// A label whose caption is the program's state: every assignment raises Change, also when
// the text stays the same. "&" marks the access key and is not displayed ("&&" shows one),
// unless UseMnemonic is off.
class Label : public QLabel {
    Q_OBJECT

public:
    Label(QWidget* parent, QString caption, const TwipsGeometry& geometry,
          Qt::Alignment alignment = Qt::AlignLeft);

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);

    bool useMnemonic() const { return useMnemonic_; }
    void setUseMnemonic(bool use);
    // Its access key moves the focus to `control`, as a Windows 95 label's moves it to the
    // control after it in the tab order.
    void setAccessKeyTarget(QWidget* control);

    // For texts without blanks, such as paths: a word too long for a line breaks at any
    // character, and only the lines that fit whole are shown (the first one always).
    void showWholeLines();
    // Lines break at blanks only, as a Windows 95 label's do, so that a path in a sentence stays
    // on one line ("eg C:\directory\"); Qt would also break after its ":" or "\".
    void breakAtBlanksOnly();
    // The height at which such a label shows every line of a caption at its width.
    int heightForAllLines(const QString& caption) const;
    // For paths on a line of their own: a caption too wide for the label keeps its file's name
    // whole and shortens the folders before it in the middle (elidePath), and its tooltip shows it
    // whole.
    void elideInTheMiddle();

signals:
    void Change();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void render();
    QString inWholeLines(const QString& caption, int maxHeight) const;
    QString brokenAtBlanks(const QString& caption) const;
    void showElided(const QString& shown);
    bool followsItsSize() const { return wholeLines_ || elided_ || blankBreaks_; }

    QString caption_;
    bool useMnemonic_ = true;
    bool wholeLines_ = false;
    bool elided_ = false;
    bool blankBreaks_ = false;
};

// A label drawn as a link: blue, bold, underlined, with a pointing hand; of the mouse's clicks it
// reports double-clicks only. The keyboard reaches it with Tab (a click leaves the focus where it
// is), and Enter or Space on it report a double-click too, as does a screen reader's press of
// the link, which it announces as one.
class LinkLabel : public Label {
    Q_OBJECT

public:
    LinkLabel(QWidget* parent, const QString& caption, const TwipsGeometry& geometry);

signals:
    void DblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace platform
