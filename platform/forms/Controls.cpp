// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/Controls.h"

#include "platform/forms/Services.h"
#include "platform/forms/Twips.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QShortcutEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QUrl>

#include <limits>
#include <utility>

namespace platform {

namespace {

// "&Open" shows "Open"; "&&" shows one ampersand.
QString withoutAccessMarks(const QString& caption) {
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        else if (caption[i] == u'&')
            continue;
        shown += caption[i];
    }
    return shown;
}

// On Windows 95 an access key moves the focus to its button (or check box, or option button)
// before it clicks it, so the lost-focus step of the control that had the focus runs first. Qt
// clicks without moving the focus, and only after a delay. A key that several buttons share keeps
// Qt's cycling of the focus among them.
class AccessKeyFocus final : public QObject {
public:
    explicit AccessKeyFocus(QAbstractButton* button) : QObject(button), button_(button) {
        button->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != button_ || event->type() != QEvent::Shortcut ||
            static_cast<QShortcutEvent*>(event)->isAmbiguous())
            return false;
        button_->setFocus(Qt::ShortcutFocusReason);
        button_->click();
        return true;
    }

private:
    QAbstractButton* button_;
};

// An Alt+letter that reaches a text box is no access key of its window: it types nothing, as on
// Windows 95 (Qt would insert the letter).
class NoAltTyping final : public QObject {
public:
    explicit NoAltTyping(QLineEdit* box) : QObject(box) { box->installEventFilter(this); }

    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        return key->modifiers().testFlag(Qt::AltModifier) && !key->text().isEmpty();
    }
};

// Left steps towards the minimum and Right towards the maximum, as Up and Down do; Qt's scroll bar
// has the horizontal arrows the other way round.
class HorizontalArrows final : public QObject {
public:
    explicit HorizontalArrows(QScrollBar* bar) : QObject(bar), bar_(bar) { bar->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != bar_ || event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Left && key != Qt::Key_Right) return false;
        bar_->triggerAction(key == Qt::Key_Right ? QAbstractSlider::SliderSingleStepAdd
                                                 : QAbstractSlider::SliderSingleStepSub);
        return true;
    }

private:
    QScrollBar* bar_;
};

}  // namespace

void place(QWidget* control, const TwipsGeometry& geometry) {
    control->setGeometry(twipsRect(geometry.left, geometry.top, geometry.width, geometry.height));
}

Label::Label(QWidget* parent, QString caption, const TwipsGeometry& geometry, Qt::Alignment alignment)
    : QLabel(parent), caption_(std::move(caption)) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(alignment | Qt::AlignTop);
    place(this, geometry);
    render();
}

void Label::setCaption(const QString& caption) {
    caption_ = caption;
    render();
    emit Change();
}

void Label::setUseMnemonic(bool use) {
    useMnemonic_ = use;
    render();
}

void Label::setAccessKeyTarget(QWidget* control) {
    setBuddy(control);
    render();
}

void Label::showWholeLines() {
    wholeLines_ = true;
    setWordWrap(false);  // the lines are broken here
    render();
}

void Label::elideInTheMiddle() {
    elided_ = true;
    setWordWrap(false);
    render();
}

void Label::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (followsItsSize()) render();
}

void Label::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (followsItsSize() && event->type() == QEvent::FontChange) render();
}

// With a target, QLabel itself reads the access marks: it underlines the letter and owns the key.
void Label::render() {
    if (buddy() && !wholeLines_) {
        setText(useMnemonic_ ? caption_ : QString(caption_).replace(u'&', QStringLiteral("&&")));
        return;
    }
    const QString shown = useMnemonic_ ? withoutAccessMarks(caption_) : caption_;
    if (elided_)
        showElided(shown);
    else
        setText(wholeLines_ ? inWholeLines(shown, contentsRect().height()) : shown);
}

void Label::showElided(const QString& shown) {
    const QString elided = fontMetrics().elidedText(shown, Qt::ElideMiddle, contentsRect().width());
    setText(elided);
    setToolTip(elided == shown ? QString() : shown);
}

// Qt shows a tip that looks like markup as rich text; a caption is shown as its characters.
bool Label::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip || toolTip().isEmpty()) return QLabel::event(event);
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                       Qt::convertFromPlainText(toolTip(), Qt::WhiteSpaceNoWrap), this);
    return true;
}

int Label::heightForAllLines(const QString& caption) const {
    const QString shown = useMnemonic_ ? withoutAccessMarks(caption) : caption;
    const QString all = inWholeLines(shown, std::numeric_limits<int>::max());
    return fontMetrics().size(0, all).height() + height() - contentsRect().height();
}

QString Label::inWholeLines(const QString& caption, int maxHeight) const {
    const QRect area = contentsRect();
    QString shown = caption;
    shown.replace(u'\n', QChar::LineSeparator);  // the caption's own line breaks stay
    QTextLayout layout(shown, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    qreal bottom = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        bottom += line.height();
        if (bottom > maxHeight && !lines.isEmpty()) break;
        lines << shown.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join(u'\n');
}

LinkLabel::LinkLabel(QWidget* parent, const QString& caption, const TwipsGeometry& geometry)
    : Label(parent, caption, geometry) {
    QFont linkFont = font();
    linkFont.setBold(true);
    linkFont.setUnderline(true);
    setFont(linkFont);
    QPalette linkPalette = palette();
    linkPalette.setColor(QPalette::WindowText, Qt::blue);
    setPalette(linkPalette);
    setCursor(Qt::PointingHandCursor);
}

void LinkLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit DblClick();
}

QPushButton* makeButton(QWidget* parent, const QString& caption, const TwipsGeometry& geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setAutoDefault(true);  // Enter presses the focused button, as on Windows
    new AccessKeyFocus(button);
    place(button, geometry);
    return button;
}

QGroupBox* makeFrame(QWidget* parent, const QString& caption, const TwipsGeometry& geometry) {
    auto* frame = new QGroupBox(caption, parent);
    frame->setFocusPolicy(Qt::NoFocus);
    place(frame, geometry);
    return frame;
}

QLineEdit* makeTextBox(QWidget* parent, const QString& text, const TwipsGeometry& geometry) {
    auto* box = new QLineEdit(text, parent);
    new NoAltTyping(box);
    // A text that the program sets shows from its start, as on Windows 95; typing keeps the
    // cursor where it is.
    box->setCursorPosition(0);
    QObject::connect(box, &QLineEdit::textChanged, box, [box] {
        if (!box->isModified()) box->setCursorPosition(0);
    });
    place(box, geometry);
    return box;
}

QCheckBox* makeCheckBox(QWidget* parent, const QString& caption, const TwipsGeometry& geometry) {
    auto* box = new QCheckBox(caption, parent);
    new AccessKeyFocus(box);
    place(box, geometry);
    return box;
}

QRadioButton* makeOptionButton(QWidget* parent, const QString& caption, const TwipsGeometry& geometry) {
    auto* button = new QRadioButton(caption, parent);
    new AccessKeyFocus(button);
    place(button, geometry);
    return button;
}

QScrollBar* makeHScrollBar(QWidget* parent, int minimum, int maximum, int value,
                           const TwipsGeometry& geometry) {
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setRange(minimum, maximum);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setValue(value);
    bar->setFocusPolicy(Qt::StrongFocus);
    new HorizontalArrows(bar);
    place(bar, geometry);
    return bar;
}

int checkValue(const QCheckBox* box) {
    switch (box->checkState()) {
    case Qt::Unchecked: return 0;
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    }
    return 0;
}

void setCheckValue(QCheckBox* box, int value) {
    if (value == 2) box->setTristate(true);
    box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

Timer::Timer(QObject* parent, int intervalMs, bool enabled)
    : QObject(parent),
      clock_(services().clock->createTimer([this] { emit tick(); })),
      interval_(intervalMs) {
    setEnabled(enabled);
}

Timer::~Timer() = default;

void Timer::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled)
        clock_->start(interval_);
    else
        clock_->stop();
}

Image::Image(QWidget* parent, const TwipsGeometry& geometry) : QFrame(parent) { place(this, geometry); }

void Image::setPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void Image::setAcceptsFiles(bool accepts) { setAcceptDrops(accepts); }

void Image::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (picture_.isNull()) return;
    QPainter painter(this);
    painter.drawPixmap(rect(), picture_);
}

void Image::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) emit RightButtonDown();
    pressed_ = event->button() == Qt::LeftButton;
}

void Image::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->pos());
    pressed_ = false;
    if (click) emit Click();
}

void Image::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void Image::dropEvent(QDropEvent* event) {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    if (files.isEmpty()) return;
    event->acceptProposedAction();
    emit FilesDropped(files);
}

}  // namespace platform
