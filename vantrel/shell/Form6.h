// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "vantrel/names/FormNames.h"

// The first-run message: its OK opens the configuration window.
namespace vantrel::shell {

class Form6 : public platform::Form {
    Q_OBJECT

public:
    static constexpr platform::FormName formName = names::Form6;
    Form6();
    void Form_Load() override;

    platform::Label* Label1;
    platform::Label* Label2;
    platform::Label* Label3;
    QPushButton* Command1;

private:
    void Command1_Click();
};

}  // namespace vantrel::shell
