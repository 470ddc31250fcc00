// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "vantrel/names/FormNames.h"

#include <QPlainTextEdit>

// The instructions window: the built-in instructions text, and the way to the about window.
namespace vantrel::help {

class Form4 : public platform::Form {
    Q_OBJECT

public:
    static constexpr platform::FormName formName = names::Form4;
    Form4();
    void Form_Load() override;

    QPlainTextEdit* Text1;
    QPushButton* Command1;
    QPushButton* Command2;

private:
    void Command1_Click();
    void Command2_Click();
};

}  // namespace vantrel::help
