// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/ImageControl.h"

#include <QAccessibleWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace platform {

namespace {

// Qt would announce the control as the frame it is drawn in; it is a picture.
QAccessibleInterface* pictureInterface(const QString& className, QObject* object) {
    // Qt offers its factories objects of other classes too; null leaves such an object to the next
    // factory or to Qt's own interface.
    if (className == QLatin1String(Image::staticMetaObject.className()) && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    return nullptr;
}

}  // namespace

Image::Image(QWidget* parent, const TwipsGeometry& geometry) : QFrame(parent) {
    // The initializer of a static runs once, so the first image built installs the factory and
    // later ones do not add it again.
    [[maybe_unused]] static const bool announcedAsPicture =
        (QAccessible::installFactory(pictureInterface), true);
    place(this, geometry);
}

void Image::setPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void Image::setAcceptsFiles(bool accepts) { setAcceptDrops(accepts); }

void Image::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (picture_.isNull()) return;
    QPainter painter(this);
    // rect() takes in the frame's area too, so an opaque picture covers the frame drawn above.
    painter.drawPixmap(rect(), picture_);
}

void Image::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) emit RightButtonDown();
    // Pressing another button while the left one is held clears this, so the left release that
    // follows is no click.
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
    // Links that are not local files were left out above; a drop with none left is not accepted
    // and raises no signal.
    if (files.isEmpty()) return;
    event->acceptProposedAction();
    emit FilesDropped(files);
}

}  // namespace platform
