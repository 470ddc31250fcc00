// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/Controls.h"

#include <QKeyEvent>
#include <QShortcutEvent>

namespace platform {

namespace {

// On Windows 95 an access key moves the focus to its button (or check box, or option button)
// before it clicks it, so the lost-focus step of the control that had the focus runs first. Qt
// clicks without moving the focus, and only after a delay. A key that several buttons share keeps
// Qt's cycling of the focus among them.
class AccessKeyFocus final : public QObject {
public:
    // The button is the parent and deletes the filter with itself, so callers create one and keep
    // no pointer to it.
    explicit AccessKeyFocus(QAbstractButton* button) : QObject(button), button_(button) {
        button->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The type is tested before the cast, which is valid for shortcut events only. An
        // ambiguous shortcut is passed on to Qt.
        if (watched != button_ || event->type() != QEvent::Shortcut ||
            static_cast<QShortcutEvent*>(event)->isAmbiguous())
            return false;
        // setFocus() delivers the focus-out event of the other control before it returns, so that
        // control's handlers have finished when click() runs.
        button_->setFocus(Qt::ShortcutFocusReason);
        button_->click();
        // Stops the event here; otherwise the button would handle the shortcut too and click a
        // second time.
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
        // Returning true swallows the key. Alt with a key that carries no text, such as an arrow,
        // still goes through to the box.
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
        // triggerAction moves by the bar's single step and stays within its range, so no bounds
        // check is needed here.
        bar_->triggerAction(key == Qt::Key_Right ? QAbstractSlider::SliderSingleStepAdd
                                                 : QAbstractSlider::SliderSingleStepSub);
        return true;
    }

private:
    QScrollBar* bar_;
};

}  // namespace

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
        // setText() clears the modified flag and typing sets it, so this tells the program's
        // changes from the user's.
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
    // The range must be set before the value, which is clamped to the current range: a value of
    // 150 meant for 0 to 200 would become 99 under Qt's default range of 0 to 99.
    bar->setRange(minimum, maximum);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setValue(value);
    // A scroll bar takes no keyboard focus by default, and without focus the HorizontalArrows
    // filter would get no keys.
    bar->setFocusPolicy(Qt::StrongFocus);
    new HorizontalArrows(bar);
    place(bar, geometry);
    return bar;
}

// The numbers are those that setCheckValue() takes, so a state read here can be set again there.
int checkValue(const QCheckBox* box) {
    switch (box->checkState()) {
    case Qt::Unchecked: return 0;
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    }
    return 0;
}

void setCheckValue(QCheckBox* box, int value) {
    // The third state stays available after a later 0 or 1, so the user's clicks then pass through
    // it as well. Any value other than 1 or 2 unchecks the box.
    if (value == 2) box->setTristate(true);
    box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

}  // namespace platform
