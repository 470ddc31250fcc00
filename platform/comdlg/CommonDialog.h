#pragma once

#include <QString>

// The common-dialog control MSComDlg.CommonDialog: its properties and the actions that show the
// platform's open and save dialogs (their code is the comdlg32.ocx module beside the program).
namespace platform {

class CommonDialog {
public:
    QString Filter;       // "desc|pattern|desc|pattern"
    int FilterIndex = 1;  // 1-based
    QString FileName;     // preset before, the chosen full path after
    QString DialogTitle;
    bool CancelError = false;

    // A cancel leaves FileName as it was; with CancelError it throws the numbered failure
    // "Cancel was selected." (32755).
    void ShowOpen();
    void ShowSave();
};

// For handlers that do nothing on a cancel: runs dialog.ShowOpen or dialog.ShowSave, CancelError
// set, and says whether a file was chosen; any other failure goes on.
bool fileChosen(CommonDialog& dialog, void (CommonDialog::*show)());

}  // namespace platform
