// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"

#include <QScrollArea>

// The completion window. It says that setup was completed only when everything was installed;
// otherwise it lists what is missing and why, and offers Run Now only when the program is there.
namespace install {

class message : public platform::Form {
    Q_OBJECT

public:
    static constexpr platform::FormName formName{"message"};
    message();
    void Form_Load() override;

    platform::Label* Label1;
    QPushButton* Command2;
    QPushButton* Command1;
    // Holds Label1 when the list is taller than the screen leaves room for; otherwise none.
    QScrollArea* ReportArea = nullptr;

protected:
    void closeBoxPressed() override;

private:
    void Command1_Click();
    void Command2_Click();
    void reportMissingItems(const QString& text);
    void widenForCaption();
    int availableClientHeight();
};

}  // namespace install
