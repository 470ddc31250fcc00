// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"

#include <QImage>

// The backdrop: the whole screen, a blue-to-black gradient behind the shadowed product title. It
// is the installer's first window, and closing it ends the installer.
namespace install {

class Form3 : public platform::Form {
    Q_OBJECT

public:
    static constexpr platform::FormName formName{"Form3"};
    Form3();
    void Form_Load() override;

    platform::Timer* Timer1;
    platform::Label* Label1;
    platform::Label* Label2;

    // What has been drawn on the window, kept and shown behind its labels.
    const QImage& persistentImage() const { return image_; }

protected:
    void closeBoxPressed() override;

private:
    void Timer1_Timer();
    void drawGradient();
    void showImage();

    QImage image_;
};

}  // namespace install
