#pragma once

#include "platform/comdlg/CommonDialog.h"
#include "platform/forms/Form.h"

// The holder of the open-file dialog: never shown, loaded hidden the first time the dialog is
// needed, and loaded until the program ends.
namespace vantrel::shell {

class OpenDlg : public platform::Form {
    Q_OBJECT

public:
    static QString formName() { return QStringLiteral("OpenDlg"); }
    OpenDlg();
    void Form_Load() override;

    platform::CommonDialog CMDialog1;
};

}  // namespace vantrel::shell
