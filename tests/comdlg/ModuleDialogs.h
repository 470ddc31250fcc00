// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ProgramFixture.h"

#include "platform/comdlg/ModuleFileDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QString>
#include <QTimer>

#include <functional>
#include <utility>

// The module's dialogs shown for real, and what drives them from inside their modal loops.

inline const QString kModule = QStringLiteral(VANTREL_BIN_DIR "/comdlg32.ocx");

// Acts on the module's dialog from inside its modal loop, once it is up.
template <typename Dialog>
class ModalDriver {
public:
    explicit ModalDriver(std::function<void(Dialog&)> act) : act_(std::move(act)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            poll_.stop();
            ran = true;
            act_(*dialog);
        });
        poll_.start(10);
    }
    bool ran = false;

private:
    std::function<void(Dialog&)> act_;
    QTimer poll_;
};
using DialogDriver = ModalDriver<QFileDialog>;
using ColourDialogDriver = ModalDriver<QColorDialog>;

inline QString nameField(QFileDialog& dialog) {
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
}

inline QString shownFilter(QFileDialog& dialog) {
    return dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentText();
}

class ModuleFileDialogsTest : public ProgramFixture {
protected:
    platform::ModuleFileDialogs dialogs{kModule};
};
