#pragma once

#include "platform/comdlg/CommonDialog.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "vantrel/convert/ConversionWorker.h"
#include "vantrel/convert/LogoSettings.h"
#include "vantrel/logo/LogoConversion.h"
#include "vantrel/names/FormNames.h"

#include <QImage>
#include <QRadioButton>
#include <QSpinBox>

#include <array>
#include <exception>
#include <optional>

// The logo maker: any picture becomes a logo bitmap, previewed as the 4:3 screen shows it (its
// band cycling as the test viewer plays it); Save writes it and makes it the main window's
// selected picture, ready for Change. Conversions run on a worker thread, so the window answers
// while a large picture is read; the preview says so meanwhile.
namespace vantrel::convert {

class LogoForm : public platform::Form {
    Q_OBJECT

public:
    static constexpr platform::FormName formName = names::LogoForm;
    LogoForm();
    void Form_Load() override;

    // The choices as the controls hold them now.
    logo::ConversionOptions options() const;
    // A conversion has been asked for and its preview is not shown yet.
    bool isConverting() const { return Worker->isBusy(); }
    // Takes the picture at PATH as the source, as a pick in the dialog does.
    void useSource(const QString& path);

    QLabel* Label1;
    QLineEdit* Src;
    QPushButton* Pick;
    QGroupBox* FitFrame;
    QRadioButton* FitContain;
    QRadioButton* FitCover;
    QRadioButton* FitStretch;
    QLabel* Label2;
    QLineEdit* Back;
    QPushButton* BackSwatch;
    QCheckBox* Dither;
    QGroupBox* AnimFrame;
    QCheckBox* Animate;
    QLabel* Label3;
    QSpinBox* Entry;
    QLabel* Label4;
    QLineEdit* Band1;
    QPushButton* Band1Swatch;
    QLineEdit* Band2;
    QPushButton* Band2Swatch;
    QGroupBox* PreviewFrame;
    platform::Image* Preview;
    QLabel* Busy;
    QPushButton* Save;
    QPushButton* Close;
    platform::Timer* Timer1;
    platform::CommonDialog Dlg;
    ConversionWorker* Worker;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeBoxPressed() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createControls();
    void setTabOrder();
    void connectHandlers();

    void Src_Change();
    void Src_KeyEnter();
    void Src_LostFocus();
    void Pick_Click();
    void Option_Change();
    void Colour_Change(QLineEdit* box, QPushButton* swatch);
    void Colour_LostFocus(QLineEdit* box);
    void Swatch_Click(QLineEdit* box, QPushButton* swatch);
    void Save_Click();
    void Close_Click();
    void Timer1_Timer();
    void Form_DragDrop(const QString& hostPath);
    void Worker_Converted(const logo::LogoPicture& picture);
    void Worker_Failed(const std::exception_ptr& failure);

    bool filterSourceEvent(QEvent* event);
    void loadSource();
    void convertSource();
    void clearPreview();
    void showBusy(bool busy);
    void showFrame();
    void enableAnimationControls();
    LogoChoices choices() const;
    void applyChoices(const LogoChoices& choices);

    std::optional<logo::LogoPicture> result_;
    std::array<std::uint8_t, logo::headerBlockLength> header_{};  // the preview's cycled palette
    QImage frame_;
};

}  // namespace vantrel::convert
