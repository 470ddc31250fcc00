// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/PathBox.h"

#include "platform/forms/PathElision.h"

#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionFrame>

namespace platform {

namespace {

constexpr int kTextMargin = 2;  // QLineEdit's own, between its frame and its text

// Describes the box to the style much as QLineEdit describes itself, so that the panel drawn here
// and the text area measured from it match the box's own look.
QStyleOptionFrame panelOf(const QLineEdit& box) {
    QStyleOptionFrame panel;
    panel.initFrom(&box);
    panel.rect = box.contentsRect();
    // A box without a frame gets width 0, which leaves the text the room that the frame would
    // take.
    panel.lineWidth =
        box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, &box) : 0;
    panel.midLineWidth = 0;
    panel.state |= QStyle::State_Sunken;
    if (box.isReadOnly()) panel.state |= QStyle::State_ReadOnly;
    panel.features = QStyleOptionFrame::None;
    return panel;
}

QRect textArea(const QLineEdit& box) {
    const QStyleOptionFrame panel = panelOf(box);
    // Both the shortening and the painting use this area, so the path is cut to the width it is
    // drawn in. If the style leaves 196 pixels and there are no text margins, the text gets 192.
    return box.style()
        ->subElementRect(QStyle::SE_LineEditContents, &panel, &box)
        .marginsRemoved(box.textMargins())
        .adjusted(kTextMargin, 0, -kTextMargin, 0);
}

// Paints the box as Qt does, with the shortened path for its text, while it is not being edited;
// keeps its tip on the whole path while that is shortened.
class ShortenedPath final : public QObject {
public:
    // The box is the parent and destroys this object with itself, so box_ stays valid for the
    // object's whole life.
    explicit ShortenedPath(QLineEdit* box) : QObject(box), box_(box) {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, &ShortenedPath::followText);
        followText();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Resize:
        // The new size or font is already set when the event arrives; the box still handles the
        // event afterwards.
        case QEvent::FontChange: followText(); break;
        case QEvent::ToolTip:
            if (box_->toolTip().isEmpty()) break;
            showPlainTip(*static_cast<QHelpEvent*>(event), box_->toolTip(), box_);
            return true;
        case QEvent::Paint:
            // With the focus, or when the whole path fits, the box paints itself; otherwise
            // returning true keeps its own painting from following.
            if (box_->hasFocus() || shortenedPath(*box_) == box_->text()) break;
            paintShortened();
            return true;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void followText() {
        // An empty tip also tells eventFilter() that there is nothing to show.
        box_->setToolTip(shortenedPath(*box_) == box_->text() ? QString() : box_->text());
        box_->update();
    }

    void paintShortened() {
        QPainter painter(box_);
        const QStyleOptionFrame panel = panelOf(*box_);
        box_->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, box_);
        painter.setPen(box_->palette().color(box_->isEnabled() ? QPalette::Normal : QPalette::Disabled,
                                             QPalette::Text));
        painter.drawText(textArea(*box_), Qt::AlignLeft | Qt::AlignVCenter, shortenedPath(*box_));
    }

    QLineEdit* box_;
};

}  // namespace

// The new object belongs to the box, so the caller has nothing to keep or delete; one call for a
// box is enough.
void showPathsShortened(QLineEdit* box) { new ShortenedPath(box); }

QString shortenedPath(const QLineEdit& box) {
    return elidePath(box.text(), box.fontMetrics(), textArea(box).width());
}

}  // namespace platform
