// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/comdlg/DialogModuleAbi.h"
#include "platform/forms/Services.h"

#include <QLibrary>
#include <QString>

namespace platform {

// The open and save dialogs of the common-dialog control, whose code is the module
// comdlg32.ocx. The module is loaded on first use and stays loaded. A missing module is
// Failure 53 (file not found), one that cannot be loaded or is not this module Failure 75; the
// control's caller sees either like any other failed dialog.
class ModuleFileDialogs final : public FileDialogs {
public:
    explicit ModuleFileDialogs(QString modulePath);
    std::optional<QString> show(const FileDialogRequest& request) override;

private:
    VantrelComdlgShow entry();

    QString modulePath_;
    QLibrary module_;
    VantrelComdlgShow entry_ = nullptr;
};

// The colour dialog of the same module, loaded on first use with the same failures.
class ModuleColourDialogs final : public ColourDialogs {
public:
    explicit ModuleColourDialogs(const QString& modulePath);
    std::optional<QRgb> show(const ColourDialogRequest& request) override;

private:
    QLibrary module_;
    VantrelComdlgShowColour entry_ = nullptr;
};

// comdlg32.ocx beside the running program, where the build and the installer put it.
QString commonDialogModulePath();

// Puts the module's dialogs behind services().fileDialogs and services().colourDialogs for the
// whole process.
void installCommonDialogs();

}  // namespace platform
