// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "vantrel/names/FormNames.h"

#include <functional>

// The splash window: the splash picture, the version label and the icon, closed by its timer.
namespace vantrel::shell {

class Form3 : public platform::Form {
    Q_OBJECT

public:
    static constexpr platform::FormName formName = names::Form3;
    Form3();
    void Form_Load() override;

    // A step for once the main window has replaced the splash (opening the file that the
    // program was started with); it runs one time.
    static void afterSplash(std::function<void()> step);

    platform::Label* Label2;
    platform::Image* Image1;
    platform::Timer* Timer1;

protected:
    // Alt+F4 from the window manager: only the timer closes the splash.
    void closeBoxPressed() override {}
    bool event(QEvent* event) override;

private:
    void Timer1_Timer();

    bool firstFramePainted_ = false;
};

}  // namespace vantrel::shell
