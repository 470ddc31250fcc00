// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class QWidget;

// Files dropped on a window, wherever they land: text boxes take dropped text of their own, so
// a drop that holds a local file is taken from them too. Other drops go on as before.
namespace vantrel::convert {

class FileDrops final : public QObject {
    Q_OBJECT

public:
    // Takes the drops of the window and of the given controls within it.
    FileDrops(QWidget* window, std::initializer_list<QWidget*> controls);

signals:
    // The first local file of the drop, a host path.
    void dropped(const QString& hostPath);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vantrel::convert
