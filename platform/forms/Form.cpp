// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/Form.h"

#include "platform/forms/Forms.h"
#include "platform/forms/Twips.h"
#include "platform/forms/X11WindowState.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>

#include <utility>

namespace platform {

// Draws the picture as one copy: as a tiled background brush, Qt's raster engine would split a
// fill this large across its thread pool and start the pool's threads to draw it.
class ClientArea : public QWidget {
public:
    explicit ClientArea(QWidget* form) : QWidget(form) {}

    void setPicture(const QPixmap& picture) {
        picture_ = picture;
        update();
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        if (!picture_.isNull()) QPainter(this).drawPixmap(0, 0, picture_);
    }

private:
    QPixmap picture_;
};

namespace {

// Whether a window is listed is told by its state (see showEvent), not by its type. A fixed
// dialog off the taskbar is a dialog; a listed one stays a plain window, since a dialog is
// transient for the program and some taskbars leave those out.
Qt::WindowType typeFor(const FormDesign& design) {
    if (design.border == Border::FixedToolWindow) return Qt::Tool;
    if (design.border == Border::FixedDialog && !design.showInTaskbar) return Qt::Dialog;
    return Qt::Window;
}

Qt::WindowFlags flagsFor(const FormDesign& design) {
    if (design.border == Border::None) return typeFor(design) | Qt::FramelessWindowHint;
    Qt::WindowFlags flags = typeFor(design) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (design.controlBox) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (design.minButton) flags |= Qt::WindowMinimizeButtonHint;
        if (design.maxButton) flags |= Qt::WindowMaximizeButtonHint;
    }
    return flags;
}

// Windows 95's frame metrics at 96 dpi: border width on each side and caption height.
struct FrameMetrics {
    int border;
    int caption;
};

FrameMetrics metricsFor(Border border) {
    switch (border) {
    case Border::None: return {0, 0};
    case Border::FixedSingle:
    case Border::FixedDialog: return {3, 18};
    case Border::Sizable: return {4, 18};
    case Border::FixedToolWindow: return {3, 15};
    }
    return {0, 0};
}

// A tool window's title bar has its close box only, whatever its design says.
bool hasMinimiseBox(const FormDesign& design) {
    return design.controlBox && design.minButton && design.border != Border::FixedToolWindow;
}

bool isEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

bool isUsable(const QPushButton* button) { return button && button->isEnabled() && button->isVisible(); }

}  // namespace

Form::Form(const FormDesign& design) : QWidget(nullptr, flagsFor(design)), design_(design) {
    setWindowTitle(design.caption);
    if (design.menuBar) menuBar_ = new QMenuBar(this);
    client_ = new ClientArea(this);
    client_->setObjectName("client");
    arrange(0);
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if ((old && old->window() == this) || (now && now->window() == this)) frameDefaultButton();
    });
}

QWidget* Form::client() const { return client_; }

void Form::fitMenuBar() { arrange(menuBar_->sizeHint().height()); }

void Form::setPicture(const QPixmap& picture) { client_->setPicture(picture); }

void Form::arrange(int menuHeight) {
    const QSize client = twipsSize(design_.clientTwips.width(), design_.clientTwips.height());
    if (menuBar_) menuBar_->setGeometry(0, 0, client.width(), menuHeight);
    client_->setGeometry(0, menuHeight, client.width(), client.height());
    const QSize whole(client.width(), client.height() + menuHeight);
    if (design_.border == Border::Sizable)
        resize(whole);
    else
        setFixedSize(whole);
}

// The focus leaves the controls as they are destroyed, after this part of the window is gone.
Form::~Form() {
    disconnect(focusWatch_);
    forms().forget(this);
}

void Form::setDefaultButton(QPushButton* button) {
    if (defaultButton_) defaultButton_->setDefault(false);
    defaultButton_ = button;
    button->setDefault(true);
}

// On Windows 95 a focused button takes the default frame, and the default button has it back as
// soon as the focus is on anything else, also in an inactive window. Qt moves the frame so only
// inside a QDialog: elsewhere a button that gives up the focus drops the frame for good.
void Form::frameDefaultButton() {
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    const bool onButton = focused && focused->autoDefault();
    if (onButton) focused->setDefault(true);
    if (defaultButton_) defaultButton_->setDefault(!onButton || focused == defaultButton_);
}

void Form::Form_Load() {}

void Form::unload() {
    const bool wasActive = isActiveWindow();
    forms().forget(this);
    hide();
    deleteLater();
    if (wasActive) forms().activateMostRecent();
}

// A borderless window has no frame to ask the window manager about: the X server's round trips
// would only delay the splash.
std::optional<QMargins> Form::reportedFrame() {
    if (design_.border == Border::None) return QMargins();
    return frameExtents(*this);
}

// The window manager's own frame where it tells it; otherwise Windows 95's.
QSize Form::frameSizePixels() {
    if (const std::optional<QMargins> frame = reportedFrame())
        return {frame->left() + frame->right(), frame->top() + frame->bottom()};
    const FrameMetrics metrics = metricsFor(design_.border);
    return {2 * metrics.border, 2 * metrics.border + metrics.caption};
}

QSize Form::outerSizeTwips() {
    const QSize outer = size() + frameSizePixels();
    return {toTwips(outer.width()), toTwips(outer.height())};
}

void Form::centre() {
    const QSize screen = screenTwips();
    const QSize outer = outerSizeTwips();
    const QPoint frameCorner(toPixels(centredOffset(screen.width(), outer.width())),
                             toPixels(centredOffset(screen.height(), outer.height())));
    // move() places the frame once Qt knows it; before that it places the client area, and the
    // window manager's frame goes around it.
    if (const std::optional<QMargins> frame = reportedFrame(); frame && frameGeometry() == geometry())
        move(frameCorner + QPoint(frame->left(), frame->top()));
    else
        move(frameCorner);
    if (!isVisible()) centreWhenShown_ = true;
}

void Form::closeBoxPressed() { unload(); }

void Form::keyPressEvent(QKeyEvent* event) {
    QPushButton* pressed = isEnter(event)                   ? defaultButton_.data()
                           : event->key() == Qt::Key_Escape ? cancelButton_.data()
                                                            : nullptr;
    if (isUsable(pressed)) {
        pressed->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Form::showEvent(QShowEvent* event) {
    // Sent before the window is mapped; a spontaneous one (restored from the taskbar's icon) comes
    // after, when the state is the window manager's.
    if (!design_.showInTaskbar && !event->spontaneous()) keepOffTaskbar(*this);
    if (!event->spontaneous()) typeForTitleBar();
    // The load step's centring may be undone before the window shows: a window manager that is
    // asked for the frame extents answers with a position of its own, which Qt takes while a
    // message box of the load step runs. Centred then, it is centred as it shows.
    if (!event->spontaneous() && std::exchange(centreWhenShown_, false)) centre();
    QWidget::showEvent(event);
}

// Openbox, for one, reads only moving and resizing from the Motif functions and keeps every
// button that a window's type has: it leaves minimise and maximise off a torn-off toolbar alone
// (and maximise off a window of fixed size). A title bar without a minimise box is typed so; the
// dialog or plain window stays next in Qt's list of types. Taskbars (LXQt's, on openbox) leave a
// toolbar out, so a window that belongs on the taskbar keeps its type, and openbox its buttons.
// Openbox keeps the close box on every title bar; Qt's Motif hints leave closing out without a
// control box, for the window managers that read them.
void Form::typeForTitleBar() {
    if (design_.border != Border::None && !hasMinimiseBox(design_) && !design_.showInTaskbar)
        setAttribute(Qt::WA_X11NetWmWindowTypeToolBar);
}

void Form::closeEvent(QCloseEvent* event) {
    event->ignore();
    closeBoxPressed();
}

}  // namespace platform
