// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/Label.h"

#include "platform/forms/PathElision.h"

#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QTextLayout>

#include <limits>
#include <utility>

namespace platform {

namespace {

// "&Open" shows "Open"; "&&" shows one ampersand.
QString withoutAccessMarks(const QString& caption) {
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Skips the mark and takes the next character as it is: in "A&&B" the second ampersand is
        // kept, giving "A&B". A mark at the very end has nothing to mark and is dropped.
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        else if (caption[i] == u'&')
            continue;
        shown += caption[i];
    }
    return shown;
}

// Qt would announce a link as static text without an action. Its name is the text shown, without
// the blank that may lead it; what it opens is its description.
class LinkInterface : public QAccessibleWidget {
public:
    explicit LinkInterface(LinkLabel* link) : QAccessibleWidget(link, QAccessible::Link) {}

    QString text(QAccessible::Text kind) const override {
        // A name set on the widget itself goes before the caption.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return link()->caption().trimmed();
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override { return QAccessibleWidget::actionNames() << pressAction(); }
    void doAction(const QString& action) override {
        // A press raises the signal that a double-click raises, so handlers need only one
        // connection.
        if (action == pressAction())
            emit link()->DblClick();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    LinkLabel* link() const { return static_cast<LinkLabel*>(widget()); }
};

QAccessibleInterface* linkInterface(const QString& className, QObject* object) {
    // linkInterface creates the interface for this exact class name only, which is what the casts
    // to LinkLabel rely on.
    if (className == QLatin1String(LinkLabel::staticMetaObject.className()))
        return new LinkInterface(static_cast<LinkLabel*>(object));
    return nullptr;
}

}  // namespace

Label::Label(QWidget* parent, QString caption, const TwipsGeometry& geometry, Qt::Alignment alignment)
    : QLabel(parent), caption_(std::move(caption)) {
    // Captions can hold any characters; without this QLabel would guess the format and could take
    // a caption for markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(alignment | Qt::AlignTop);
    place(this, geometry);
    render();
}

void Label::setCaption(const QString& caption) {
    caption_ = caption;
    render();
    // Raised last, so that a handler reading the caption or the shown text gets the new one.
    emit Change();
}

void Label::setUseMnemonic(bool use) {
    useMnemonic_ = use;
    render();
}

void Label::setAccessKeyTarget(QWidget* control) {
    setBuddy(control);
    // The buddy decides in render() who reads the access marks, so the text has to be set anew.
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

void Label::breakAtBlanksOnly() {
    blankBreaks_ = true;
    setWordWrap(false);  // the lines are broken here
    render();
}

void Label::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // Only these modes compute their text from the label's width or height; otherwise QLabel wraps
    // the caption itself.
    if (followsItsSize()) render();
}

void Label::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (followsItsSize() && event->type() == QEvent::FontChange) render();
}

// With a target, QLabel itself reads the access marks: it underlines the letter and owns the key.
void Label::render() {
    // With UseMnemonic off, the ampersands are doubled so that QLabel shows them and takes no key:
    // "R&D" is passed as "R&&D" and appears as "R&D".
    if (buddy() && !wholeLines_) {
        setText(useMnemonic_ ? caption_ : QString(caption_).replace(u'&', QStringLiteral("&&")));
        return;
    }
    // Without a buddy QLabel shows ampersands as they are, so the marks are taken out here.
    const QString shown = useMnemonic_ ? withoutAccessMarks(caption_) : caption_;
    if (elided_)
        showElided(shown);
    else if (blankBreaks_)
        setText(brokenAtBlanks(shown));
    else
        setText(wholeLines_ ? inWholeLines(shown, contentsRect().height()) : shown);
}

void Label::showElided(const QString& shown) {
    const QString elided = elidePath(shown, fontMetrics(), contentsRect().width());
    setText(elided);
    // The tip is there only while something is hidden; a caption that fits again, after a resize
    // for instance, clears it.
    setToolTip(elided == shown ? QString() : shown);
}

// A caption's tip is shown as the characters it is.
bool Label::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip || toolTip().isEmpty()) return QLabel::event(event);
    showPlainTip(*static_cast<QHelpEvent*>(event), toolTip(), this);
    return true;
}

int Label::heightForAllLines(const QString& caption) const {
    const QString shown = useMnemonic_ ? withoutAccessMarks(caption) : caption;
    // With no limit on the height, inWholeLines() drops no line.
    const QString all = inWholeLines(shown, std::numeric_limits<int>::max());
    // Adds what frame and margins take from the label's height. If the label is 40 high with 36
    // inside and all lines need 45, the result is 45 + 40 - 36 = 49.
    return fontMetrics().size(0, all).height() + height() - contentsRect().height();
}

QString Label::inWholeLines(const QString& caption, int maxHeight) const {
    const QRect area = contentsRect();
    QString shown = caption;
    // QTextLayout breaks a line at a line separator but not at '\n'. One character replaces one,
    // so the positions in the text stay the same.
    shown.replace(u'\n', QChar::LineSeparator);  // the caption's own line breaks stay
    QTextLayout layout(shown, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    qreal bottom = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it must be set before the line's
        // height, start and length are read.
        line.setLineWidth(area.width());
        bottom += line.height();
        if (bottom > maxHeight && !lines.isEmpty()) break;
        // Trimming removes the blanks at a break and a separator at the line's end; join() puts
        // the breaks back.
        lines << shown.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join(u'\n');
}

// Each line takes as many words as fit; a word wider than the label has a line of its own.
QString Label::brokenAtBlanks(const QString& caption) const {
    const int width = contentsRect().width();
    QStringList lines;
    for (const QString& paragraph : caption.split(u'\n')) {
        QString line;
        for (const QString& word : paragraph.split(u' ')) {
            const QString longer = line.isEmpty() ? word : line + u' ' + word;
            // If the label is 100 wide and the line with the next word would take 110, the line is
            // closed and the word starts a new one. An empty line takes its word without this
            // test, so a word that is too wide never leaves an empty line before it.
            if (!line.isEmpty() && fontMetrics().horizontalAdvance(longer) > width) {
                lines << line;
                line = word;
            } else {
                line = longer;
            }
        }
        // Closes the paragraph's last line. An empty paragraph adds an empty line, so blank lines
        // in the caption survive.
        lines << line;
    }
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
    setFocusPolicy(Qt::TabFocus);
    // Installed once, by the first link built, however many follow.
    [[maybe_unused]] static const bool announcedAsLink =
        (QAccessible::installFactory(linkInterface), true);
}

void LinkLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit DblClick();
}

void LinkLabel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Returns without calling the base class, so the key counts as handled and does not travel on
    // to the parent.
    case Qt::Key_Space: emit DblClick(); return;
    default: Label::keyPressEvent(event);
    }
}

// The focus shows as Windows 95 shows it on a control's text: a dotted rectangle around it.
void LinkLabel::paintEvent(QPaintEvent* event) {
    Label::paintEvent(event);
    if (!hasFocus()) return;
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // Measures the text where the alignment puts it and leaves one pixel free on either side. The
    // intersection keeps the rectangle inside the label, where text at the left edge would push it
    // to -1.
    option.rect = fontMetrics()
                      .boundingRect(contentsRect(), int(alignment()), text())
                      .adjusted(-1, 0, 1, 0)
                      .intersected(rect());
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

}  // namespace platform
