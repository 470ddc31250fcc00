// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/Twips.h"

#include <QFrame>
#include <QPixmap>
#include <QStringList>

namespace platform {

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
