// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/comdlg/CommonDialog.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "vantrel/animation/MakerSettings.h"
#include "vantrel/animation/PaletteRotation.h"
#include "vantrel/names/FormNames.h"

#include <cstdint>
#include <span>

// The animation maker: the user names a source logo and a target, the starting entry of the
// cycled run and its direction; Test plays the cycling in aniForm2, Run writes the target and
// makes it the main window's selected picture.
namespace vantrel::animation {

class AniForm1 : public platform::Form {
    Q_OBJECT

public:
    static constexpr platform::FormName formName = names::AniForm1;
    AniForm1();
    void Form_Load() override;

    // What Test and Run work from, as the fields hold it now.
    QString source() const { return Src->text(); }
    std::uint8_t startingEntry() const { return static_cast<std::uint8_t>(Spin->value()); }
    CycleDirection direction() const {
        return platform::checkValue(Check1) == 1 ? CycleDirection::Reverse : CycleDirection::Forward;
    }

    // The reverse choice's renumbering of one block of pixels, at the starting entry of Spin.
    void Flip(std::span<std::uint8_t> block) const;

    platform::Label* Label3;
    QLineEdit* Src;
    QPushButton* Command1;
    platform::Label* Label4;
    QLineEdit* Targ;
    QPushButton* Command2;
    platform::Label* Label2;
    QScrollBar* Spin;
    QLineEdit* Strt;
    QPushButton* Command3;
    QCheckBox* Check1;
    QPushButton* Command4;
    QPushButton* Close;
    platform::CommonDialog Dlg;  // both pickers share it; it keeps its file name while loaded

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void setTabOrder();
    void connectHandlers();

    void Spin_Change();
    void Strt_LostFocus();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Close_Click();

    MakerSettings settings() const;
    void readSettings();
    void writeSettings();
};

}  // namespace vantrel::animation
