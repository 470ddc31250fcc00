// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"

// The abort notice: its OK ends the installer; its close box only closes it.
namespace install {

class message2 : public platform::Form {
    Q_OBJECT

public:
    static constexpr platform::FormName formName{"message2"};
    message2();
    void Form_Load() override;

    platform::Label* Label1;
    QPushButton* Command1;

private:
    void Command1_Click();
};

}  // namespace install
