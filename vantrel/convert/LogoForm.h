// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/comdlg/CommonDialog.h"
#include "platform/forms/Form.h"
#include "vantrel/convert/ConversionWorker.h"
#include "vantrel/convert/FileDrops.h"
#include "vantrel/convert/LogoFormControls.h"
#include "vantrel/convert/LogoPreview.h"
#include "vantrel/convert/LogoSettings.h"
#include "vantrel/logo/LogoConversion.h"
#include "vantrel/names/FormNames.h"

#include <exception>
#include <optional>

// The logo maker: any picture becomes a logo bitmap, previewed as the 4:3 screen shows it (its
// band cycling as the test viewer plays it); Save writes it and makes it the main window's
// selected picture, ready for Change. Conversions run on a worker thread, so the window answers
// while a large picture is read; the preview says so meanwhile.
namespace vantrel::convert {

class LogoForm : public platform::Form, public LogoFormControls {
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

    platform::Timer* Timer1;
    platform::CommonDialog Dlg;
    ConversionWorker* Worker;
    FileDrops* Drops;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void createHelpers();
    void connectHandlers();

    void Src_Change();
    void Src_KeyEnter();
    void Src_LostFocus();
    void Pick_Click();
    void Option_Change();
    void Save_Click();
    void Close_Click();
    void Timer1_Timer();
    void Worker_Converted(const logo::LogoPicture& picture);
    void Worker_Failed(const std::exception_ptr& failure);

    void loadSource();
    void convertSource();
    void clearPreview();
    void showBusy(bool busy);
    void enableAnimationControls();
    LogoChoices choices() const;
    void applyChoices(const LogoChoices& choices);

    std::optional<LogoPreview> preview_;  // made with the controls
    bool sourceFailed_ = false;           // the source named last could not be made into a logo
};

}  // namespace vantrel::convert
