// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/comdlg/CommonDialog.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "vantrel/names/FormNames.h"

// Choosing what drive C: is: a folder or an emulator's disk image. It shows the current mapping
// and what the chosen folder or image holds; OK links it. When C: becomes an image, the program
// directory (the reference copies and the help file) stays on the folder that was C:, linked as
// a letter of its own.
namespace vantrel::shell {

class ChooseDrive : public platform::Form {
    Q_OBJECT

public:
    static constexpr platform::FormName formName = names::ChooseDrive;
    ChooseDrive();
    void Form_Load() override;

    platform::Label* Label1;
    platform::Label* Current;
    platform::Label* Label2;
    QLineEdit* Location;
    QPushButton* Browse;
    QGroupBox* Frame1;
    platform::Label* Found;
    platform::Label* Note;
    QPushButton* OK;
    QPushButton* Cancel;
    platform::CommonDialog ImageDialog;

private:
    void Location_Change();
    void Browse_Click();
    void OK_Click();
    void Cancel_Click();
};

}  // namespace vantrel::shell
