// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStringList>

#include <memory>

namespace platform {

class ClockTimer;

// Every control is placed by its design's twips geometry: Left, Top, Width x Height.
struct TwipsGeometry {
    int left;
    int top;
    int width;
    int height;
};
void place(QWidget* control, const TwipsGeometry& geometry);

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
    // The height at which such a label shows every line of a caption at its width.
    int heightForAllLines(const QString& caption) const;
    // For paths on a line of their own: a caption too wide for the label keeps its start and its
    // end around "…", and its tooltip shows it whole.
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
    void showElided(const QString& shown);
    bool followsItsSize() const { return wholeLines_ || elided_; }

    QString caption_;
    bool useMnemonic_ = true;
    bool wholeLines_ = false;
    bool elided_ = false;
};

// A label drawn as a link: blue, bold, underlined, with a pointing hand; it reports
// double-clicks only.
class LinkLabel : public Label {
    Q_OBJECT

public:
    LinkLabel(QWidget* parent, const QString& caption, const TwipsGeometry& geometry);

signals:
    void DblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

QPushButton* makeButton(QWidget* parent, const QString& caption, const TwipsGeometry& geometry);
QGroupBox* makeFrame(QWidget* parent, const QString& caption, const TwipsGeometry& geometry);
QLineEdit* makeTextBox(QWidget* parent, const QString& text, const TwipsGeometry& geometry);
QCheckBox* makeCheckBox(QWidget* parent, const QString& caption, const TwipsGeometry& geometry);
// Option buttons in one container exclude each other; an arrow key moves the choice among them.
QRadioButton* makeOptionButton(QWidget* parent, const QString& caption, const TwipsGeometry& geometry);
QScrollBar* makeHScrollBar(QWidget* parent, int minimum, int maximum, int value,
                           const TwipsGeometry& geometry);

// The check box's Value: 0 unchecked, 1 checked, 2 greyed.
int checkValue(const QCheckBox* box);
void setCheckValue(QCheckBox* box, int value);

// The Timer control: ticks every Interval milliseconds while Enabled, through the clock
// service, so tests fire it in virtual time.
class Timer : public QObject {
    Q_OBJECT

public:
    Timer(QObject* parent, int intervalMs, bool enabled = true);
    ~Timer() override;

    int interval() const { return interval_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

signals:
    void tick();

private:
    std::unique_ptr<ClockTimer> clock_;
    int interval_;
    bool enabled_ = false;
};

// The image control: shows its picture stretched to its own size; reports clicks, presses of
// the right button and dropped file lists.
class Image : public QFrame {
    Q_OBJECT

public:
    Image(QWidget* parent, const TwipsGeometry& geometry);

    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return picture_; }
    void setAcceptsFiles(bool accepts);

signals:
    void Click();
    void RightButtonDown();
    void FilesDropped(const QStringList& hostPaths);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QPixmap picture_;
    bool pressed_ = false;
};

}  // namespace platform
