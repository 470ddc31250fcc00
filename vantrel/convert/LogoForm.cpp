// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/convert/LogoForm.h"

#include "platform/files/DosPath.h"
#include "platform/forms/Handlers.h"
#include "platform/forms/Services.h"
#include "vantrel/convert/LogoFileDialogs.h"
#include "vantrel/logo/reading/PictureRefusal.h"
#include "vantrel/state/MainWindowState.h"

#include <QFocusEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QShortcut>

#include <memory>

namespace vantrel::convert {

namespace {

constexpr int kCycleIntervalMs = 70;  // the test viewer's

platform::FormDesign design() {
    return {
        .caption = QStringLiteral("Make Logo From Picture"),
        .border = platform::Border::FixedSingle,
        .clientTwips = {9660, 4575},
        .maxButton = false,
    };
}

bool isEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

LogoForm::LogoForm() : Form(design()) {
    createControls(client(), Dlg);
    setDefaultButton(Save);
    createHelpers();
    orderTabs();
    connectHandlers();
}

// The preview's cycling, the conversions and the drops.
void LogoForm::createHelpers() {
    preview_.emplace(Preview);
    Timer1 = new platform::Timer(this, kCycleIntervalMs, false);
    Worker = new ConversionWorker(
        [conversion = std::make_shared<SourceConversion>()](const ConversionRequest& request,
                                                            const logo::CancelFlag& cancel) {
            return conversion->convert(request, cancel);
        },
        this);
    Drops = new FileDrops(this, {Src, Back, Band1, Band2});
    enableAnimationControls();
}

void LogoForm::connectHandlers() {
    using platform::connectHandler;
    for (QLineEdit* box : {Src, Back, Band1, Band2}) box->installEventFilter(this);
    connectHandler(Src, &QLineEdit::textEdited, this, &LogoForm::Src_Change);
    connectHandler(Pick, &QPushButton::clicked, this, &LogoForm::Pick_Click);
    for (QRadioButton* fit : {FitContain, FitCover, FitStretch})
        connect(fit, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked) platform::runHandler([this] { Option_Change(); });
        });
    connectHandler(Dither, &QCheckBox::toggled, this, &LogoForm::Option_Change);
    connectHandler(Animate, &QCheckBox::toggled, this, &LogoForm::Option_Change);
    connectHandler(Entry, &QSpinBox::valueChanged, this, &LogoForm::Option_Change);
    for (ColourField* field : colourFields())
        connect(field, &ColourField::changed, this, &LogoForm::convertSource);
    connectHandler(Save, &QPushButton::clicked, this, &LogoForm::Save_Click);
    connectHandler(Close, &QPushButton::clicked, this, &LogoForm::Close_Click);
    // Escape presses Close, as a dialog's cancel button.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, Close,
            &QPushButton::click);
    connectHandler(Timer1, &platform::Timer::tick, this, &LogoForm::Timer1_Timer);
    connect(Drops, &FileDrops::dropped, this,
            [this](const QString& hostPath) { platform::runHandler([&] { useSource(hostPath); }); });
    connect(Worker, &ConversionWorker::converted, this, [this](const logo::LogoPicture& picture) {
        platform::runHandler([&] { Worker_Converted(picture); });
    });
    connect(Worker, &ConversionWorker::failed, this, [this](const std::exception_ptr& failure) {
        platform::runHandler([&] { Worker_Failed(failure); });
    });
}

// The main window's selection is the picture to start from, when there is one; the choices are
// those of the last use.
void LogoForm::Form_Load() {
    centre();
    platform::ignoringFailure([this] { applyChoices(rememberedChoices(choices())); });
    const state::MainWindowState& main = state::mainWindow();
    if (!main.hasSelection()) return;
    Src->setText(main.selectedPath());
    loadSource();
}

bool LogoForm::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the source field is the field's own: it reads the picture and presses no button.
    if (watched == Src && isEnter(event)) {
        platform::runHandler([this] { Src_KeyEnter(); });
        return true;
    }
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == Src) platform::runHandler([this] { Src_LostFocus(); });
            for (ColourField* field : colourFields())
                if (watched == field->box()) platform::runHandler([field] { field->settle(); });
        }
    }
    return Form::eventFilter(watched, event);
}

// However the window goes (Close, its close box, Save, or with the program) its choices stay. A
// store that cannot be written is told; the window goes all the same.
void LogoForm::hideEvent(QHideEvent* event) {
    Form::hideEvent(event);
    if (!event->spontaneous()) platform::runHandler([this] { rememberChoices(choices()); });
}

logo::ConversionOptions LogoForm::options() const { return optionsFor(choices()); }

LogoChoices LogoForm::choices() const {
    LogoChoices chosen;
    chosen.fit = FitCover->isChecked()     ? logo::Fit::Cover
                 : FitStretch->isChecked() ? logo::Fit::Stretch
                                           : logo::Fit::Contain;
    chosen.background = BackSwatch->colour();
    chosen.dither = platform::checkValue(Dither) == 1;
    chosen.animate = platform::checkValue(Animate) == 1;
    chosen.band = {static_cast<std::uint8_t>(Entry->value()), Band1Swatch->colour(),
                   Band2Swatch->colour()};
    return chosen;
}

void LogoForm::applyChoices(const LogoChoices& chosen) {
    (chosen.fit == logo::Fit::Cover     ? FitCover
     : chosen.fit == logo::Fit::Stretch ? FitStretch
                                        : FitContain)
        ->setChecked(true);
    backColour->setColour(chosen.background);
    platform::setCheckValue(Dither, chosen.dither ? 1 : 0);
    platform::setCheckValue(Animate, chosen.animate ? 1 : 0);
    Entry->setValue(chosen.band.startingEntry);
    band1Colour->setColour(chosen.band.first);
    band2Colour->setColour(chosen.band.second);
}

// A name being typed is not yet the picture shown: the preview goes, and comes back with the
// picture the finished name reads.
void LogoForm::Src_Change() {
    Worker->forget();
    showBusy(false);
    clearPreview();
}

// Enter reads the picture again, also under the same name: it may have changed on disk.
void LogoForm::Src_KeyEnter() {
    Src->setModified(false);
    loadSource();
}

// A name typed and left is read at once, so that its failure is told while it is fresh.
void LogoForm::Src_LostFocus() {
    if (Src->isModified()) Src_KeyEnter();
}

void LogoForm::Pick_Click() {
    if (const std::optional<QString> picture = askForPicture(Dlg, Src->text())) useSource(*picture);
}

// The field shows a host path as the main window's label does: as a DOS path on its drive.
void LogoForm::useSource(const QString& path) {
    Src->setText(QString::fromStdString(platform::shownPath(path.toStdString())));
    Src->setModified(false);
    loadSource();
}

void LogoForm::Option_Change() {
    enableAnimationControls();
    convertSource();
}

// Save asks for the target (the picture's name with .sys), never the picture itself, writes the
// logo in one step and hands it to the main window, ready for Change. A colour field that names
// no colour is told of first, and nothing is saved.
void LogoForm::Save_Click() {
    Src_LostFocus();
    for (ColourField* field : colourFields())
        if (!field->settle()) return;
    if (!preview_->logo()) return;
    const std::optional<QString> target = askForLogoTarget(Dlg, Src->text());
    if (!target) return;
    logo::writeLogoFile(*preview_->logo(), target->toStdString());
    state::mainWindow().selectPath(*target);
    unload();
    state::showMainWindow();
}

void LogoForm::Close_Click() { unload(); }

void LogoForm::Timer1_Timer() { preview_->cycle(); }

void LogoForm::Worker_Converted(const logo::LogoPicture& picture) {
    showBusy(false);
    preview_->show(picture);
    Save->setEnabled(true);
    Timer1->setEnabled(preview_->hasCycledRun() && options().band.has_value());
}

// A picture that cannot be read leaves an empty preview and nothing to save, and is told as every
// window tells it; any other failure goes to the boundary, which shows its number and the path.
void LogoForm::Worker_Failed(const std::exception_ptr& failure) {
    showBusy(false);
    clearPreview();
    sourceFailed_ = true;
    try {
        std::rethrow_exception(failure);
    } catch (const logo::UnreadablePicture& refusal) {
        platform::messageBox(
            logo::unreadablePictureMessage(QString::fromStdString(refusal.path()), refusal));
    }
}

// A source named anew: the old preview goes at once, so that it never stands under the new name.
void LogoForm::loadSource() {
    clearPreview();
    sourceFailed_ = false;
    if (Src->text().isEmpty()) {
        Worker->forget();
        showBusy(false);
        return;
    }
    showBusy(true);
    Worker->request({Src->text(), options(), true});
}

// The same source with other choices: the preview stays, marked busy, until the new one comes;
// meanwhile there is nothing to save. A source that failed is told once, until it is named again.
void LogoForm::convertSource() {
    if (Src->text().isEmpty() || sourceFailed_) return;
    Timer1->setEnabled(false);
    Save->setEnabled(false);
    showBusy(true);
    Worker->request({Src->text(), options(), false});
}

void LogoForm::clearPreview() {
    preview_->clear();
    Timer1->setEnabled(false);
    Save->setEnabled(false);
}

void LogoForm::showBusy(bool busy) {
    Busy->setVisible(busy);
    if (busy)
        PreviewFrame->setCursor(Qt::BusyCursor);
    else
        PreviewFrame->unsetCursor();
}

void LogoForm::enableAnimationControls() {
    const bool animated = platform::checkValue(Animate) == 1;
    for (QWidget* control :
         std::initializer_list<QWidget*>{Label3, Entry, Label4, Band1, Band1Swatch, Band2, Band2Swatch})
        control->setEnabled(animated);
}

}  // namespace vantrel::convert
