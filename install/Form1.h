// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"

#include <QLabel>

// The destination window. Its field Location keeps the destination text for the whole
// installation, also after the window has been closed; the other windows reach it through
// destination().
namespace install {

class Form1 : public platform::Form {
    Q_OBJECT

public:
    static constexpr platform::FormName formName{"Form1"};
    Form1();
    void Form_Load() override;

    QString destination() const { return Location->text(); }
    void setDestination(const QString& folder) { Location->setText(folder); }

    QLabel* Picture1;
    platform::Label* Label1;
    platform::Label* Label2;
    QGroupBox* Frame1;
    QLineEdit* Location;
    QPushButton* Command2;
    QPushButton* Command1;

protected:
    // No control box: the window manager's close request (Alt+F4) is ignored.
    void closeBoxPressed() override {}

private:
    void Command1_Click();
    void Command2_Click();
};

}  // namespace install
