// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/comdlg/CommonDialog.h"

#include "platform/files/DosPath.h"
#include "platform/base/Failure.h"
#include "platform/forms/Services.h"

namespace platform {

namespace {

// Carries the control's properties to the dialog services and the user's choice back. Each action
// builds a request, waits for the service's answer and stores a choice in the same property that
// held the preset. A cancel arrives as an empty optional and becomes a Failure only under
// CancelError, which the yes-or-no helpers below turn into false.
void showDialog(CommonDialog& dialog, FileDialogRequest::Kind kind) {
    FileDialogRequest request;
    request.kind = kind;
    request.title = dialog.DialogTitle;
    request.filter = dialog.Filter;
    request.filterIndex = dialog.FilterIndex;
    request.fileName = dialog.FileName;
    request.refusal = dialog.Refusal;
    const std::optional<QString> chosen = services().fileDialogs->show(request);
    if (chosen) {
        dialog.FileName = *chosen;
        return;
    }
    if (dialog.CancelError) throw Failure(FailureCode::CancelSelected, std::string());
}

}  // namespace

void CommonDialog::ShowOpen() { showDialog(*this, FileDialogRequest::Kind::Open); }

void CommonDialog::ShowSave() { showDialog(*this, FileDialogRequest::Kind::Save); }

void CommonDialog::ShowColor() {
    if (const std::optional<QRgb> chosen = services().colourDialogs->show({Color})) {
        Color = *chosen;
        return;
    }
    if (CancelError) throw Failure(FailureCode::CancelSelected, std::string());
}

// The caller must have set CancelError: without it a cancelled dialog returns normally and counts
// as chosen here. Only the cancel failure becomes false, so a module that cannot be loaded still
// reaches the caller.
bool fileChosen(CommonDialog& dialog, void (CommonDialog::*show)()) {
    try {
        (dialog.*show)();
    } catch (const Failure& failure) {
        if (failure.code() == FailureCode::CancelSelected) return false;
        throw;
    }
    return true;
}

QString dosFileName(const CommonDialog& dialog) {
    return QString::fromStdString(shownPath(dialog.FileName.toStdString()));
}

// Every action of the control cancels by the same failure.
bool colourChosen(CommonDialog& dialog) { return fileChosen(dialog, &CommonDialog::ShowColor); }

}  // namespace platform
