#pragma once

#include "platform/comdlg/CommonDialog.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "vantrel/logo/LogoConversion.h"
#include "vantrel/names/FormNames.h"

#include <QImage>
#include <QRadioButton>
#include <QSpinBox>

#include <array>
#include <optional>

// The logo maker: any picture becomes a logo bitmap, previewed as the 4:3 screen shows it (its
// band cycling as the test viewer plays it); Save writes it and makes it the main window's
// selected picture, ready for Change.
namespace vantrel::convert {

class LogoForm : public platform::Form {
    Q_OBJECT

public:
    static constexpr platform::FormName formName = names::LogoForm;
    LogoForm();
    void Form_Load() override;

    // The choices as the controls hold them now.
    logo::ConversionOptions options() const;

    QLabel* Label1;
    QLineEdit* Src;
    QPushButton* Pick;
    QGroupBox* FitFrame;
    QRadioButton* FitContain;
    QRadioButton* FitCover;
    QRadioButton* FitStretch;
    QLabel* Label2;
    QLineEdit* Back;
    QLabel* BackSwatch;
    QCheckBox* Dither;
    QGroupBox* AnimFrame;
    QCheckBox* Animate;
    QLabel* Label3;
    QSpinBox* Entry;
    QLabel* Label4;
    QLineEdit* Band1;
    QLabel* Band1Swatch;
    QLineEdit* Band2;
    QLabel* Band2Swatch;
    QGroupBox* PreviewFrame;
    platform::Image* Preview;
    QPushButton* Save;
    QPushButton* Close;
    platform::Timer* Timer1;
    platform::CommonDialog Dlg;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void setTabOrder();
    void connectHandlers();

    void Src_LostFocus();
    void Pick_Click();
    void Option_Change();
    void Colour_Change(QLineEdit* box, QLabel* swatch);
    void Colour_LostFocus(QLineEdit* box);
    void Save_Click();
    void Close_Click();
    void Timer1_Timer();

    void convertSource();
    void clearPreview();
    void showFrame();
    void enableAnimationControls();

    std::optional<logo::LogoPicture> result_;
    std::array<std::uint8_t, logo::headerBlockLength> header_{};  // the preview's cycled palette
    QImage frame_;
};

}  // namespace vantrel::convert
