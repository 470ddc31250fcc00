// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRgb>
#include <QString>

#include <functional>
#include <optional>

// The common-dialog control MSComDlg.CommonDialog: its properties and the actions that show the
// platform's open, save and colour dialogs (their code is the comdlg32.ocx module beside the
// program).
namespace platform {

class CommonDialog {
public:
    QString Filter;       // "desc|pattern|desc|pattern"
    int FilterIndex = 1;  // 1-based
    QString FileName;     // preset before, the chosen full path after
    QString DialogTitle;
    bool CancelError = false;
    QRgb Color = 0xff000000;  // preset before, the chosen colour after; black at first
    // Not the control's own (Windows gives a hook for it): the reason why a name the user takes
    // in the open or save dialog is refused, asked before anything else, so that the dialog stays
    // open with the reason shown. Empty: every name is taken.
    std::function<std::optional<QString>(const QString& chosen)> Refusal;

    // A cancel leaves FileName as it was; with CancelError it throws the numbered failure
    // "Cancel was selected." (32755).
    void ShowOpen();
    void ShowSave();
    // The colour dialog opens on Color, as with cdlCCRGBInit; a cancel leaves Color as it was,
    // and with CancelError throws the same failure.
    void ShowColor();
};

// For handlers that do nothing on a cancel: runs dialog.ShowOpen or dialog.ShowSave, CancelError
// set, and says whether a file was chosen; any other failure goes on.
bool fileChosen(CommonDialog& dialog, void (CommonDialog::*show)());

// The chosen FileName as the user knows it: a DOS path on the drive that holds it (as Windows'
// dialog gives it); a name that is no host path stays as it is.
QString dosFileName(const CommonDialog& dialog);

// The same for dialog.ShowColor, CancelError set: whether a colour was chosen.
bool colourChosen(CommonDialog& dialog);

}  // namespace platform
