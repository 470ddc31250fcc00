// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"

#include <QLabel>

// The "Setup Is Initializing..." notice, shown until the backdrop has drawn itself.
namespace install {

class Form4 : public platform::Form {
    Q_OBJECT

public:
    static constexpr platform::FormName formName{"Form4"};
    Form4();
    void Form_Load() override;

    QLabel* Picture1;
    platform::Label* Label1;
    platform::Label* Label2;

protected:
    // No control box: the window manager's close request (Alt+F4) is ignored.
    void closeBoxPressed() override {}
};

}  // namespace install
