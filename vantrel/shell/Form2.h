// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "vantrel/names/FormNames.h"

// The configuration window: Accept stores the two directories and ends the first-run state.
namespace vantrel::shell {

class Form2 : public platform::Form {
    Q_OBJECT

public:
    static constexpr platform::FormName formName = names::Form2;
    Form2();
    void Form_Load() override;

    QGroupBox* Frame1;
    QLineEdit* osdir;
    platform::Label* Label1;
    QLineEdit* vantreldir;
    platform::Label* Label2;
    platform::Label* Label3;
    QPushButton* Command1;

private:
    void Command1_Click();
};

}  // namespace vantrel::shell
