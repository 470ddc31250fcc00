// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "vantrel/names/FormNames.h"

// The about window: who made the program, its version, and the contact links.
namespace vantrel::help {

class info : public platform::Form {
    Q_OBJECT

public:
    static constexpr platform::FormName formName = names::info;
    info();
    void Form_Load() override;

    QGroupBox* Frame1;
    platform::Label* Label1;
    platform::Label* Label7;
    platform::Label* Label8;
    QGroupBox* Credits;
    platform::Label* Label6;
    QGroupBox* Frame2;
    platform::Label* Label2;
    platform::LinkLabel* Label3;
    platform::Label* Label4;
    platform::LinkLabel* Label5;
    platform::Label* Label9;
    QPushButton* Command1;

private:
    void Label3_DblClick();
    void Label5_DblClick();
    void Command1_Click();
};

}  // namespace vantrel::help
