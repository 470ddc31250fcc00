// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/comdlg/CommonDialog.h"
#include "platform/forms/Form.h"
#include "vantrel/names/FormNames.h"

// The holder of the open-file dialog: never shown, loaded hidden the first time the dialog is
// needed, and loaded until the program ends.
namespace vantrel::shell {

class OpenDlg : public platform::Form {
    Q_OBJECT

public:
    static constexpr platform::FormName formName = names::OpenDlg;
    OpenDlg();
    void Form_Load() override;

    platform::CommonDialog CMDialog1;
};

}  // namespace vantrel::shell
