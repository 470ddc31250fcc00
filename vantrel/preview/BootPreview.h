// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/comdlg/CommonDialog.h"
#include "platform/emulator/EmulatedMachine.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "vantrel/names/FormNames.h"

#include <QImage>

// View > Boot Preview: drive C:'s disk image boots in QEMU, in a snapshot that takes every write,
// and the window shows its screen at 4:3 four times a second, from power-on until it is closed or
// the time is up. Save Frame keeps the frame shown as a PNG.
namespace vantrel::preview {

class BootPreview : public platform::Form {
    Q_OBJECT

public:
    static constexpr platform::FormName formName = names::BootPreview;
    static constexpr int kRefreshMs = 250;
    static constexpr int kLimitMs = 90000;

    BootPreview();
    void Form_Load() override;

    // The frame shown, as QEMU gave it (null before the first).
    const QImage& frame() const { return frame_; }
    const platform::emulator::EmulatedMachine& machine() const { return machine_; }

    platform::Image* Screen;
    platform::Label* Elapsed;
    platform::Label* State;
    platform::Label* Note;
    QPushButton* SaveFrame;
    QPushButton* Close;
    platform::Timer* Timer1;
    platform::CommonDialog Dlg;

private:
    void createControls();
    void connectHandlers();
    void startMachine();

    void Timer1_Timer();
    void SaveFrame_Click();
    void Close_Click();
    void machine_Running();
    void machine_FrameReady(const QImage& frame);
    void machine_Halted(const QString& runState);
    void machine_Failed(const QString& message);

    int elapsedMs_ = 0;
    bool ran_ = false;  // QEMU answered: a failure from now on stops a machine that ran
    QImage frame_;
    // Declared last, so that QEMU has ended before the controls go.
    platform::emulator::EmulatedMachine machine_;
};

}  // namespace vantrel::preview
