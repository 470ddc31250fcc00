// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/convert/LogoForm.h"

#include "platform/base/Failure.h"
#include "platform/files/Files.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Handlers.h"
#include "platform/forms/Services.h"
#include "platform/forms/Style.h"
#include "vantrel/shell/Form1.h"

#include <QFocusEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QShortcut>

#include <algorithm>
#include <memory>

namespace vantrel::convert {

namespace {

constexpr int kCycleIntervalMs = 70;  // the test viewer's

const QString kPicturesFilter = QStringLiteral(
    "Pictures (*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.webp;*.tif;*.tiff;*.sys)|"
    "*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.webp;*.tif;*.tiff;*.sys|All Files (*.*)|*.*");
const QString kLogoFilter =
    QStringLiteral("Logo Files (*.SYS)|*.SYS|Bitmap Files (*.BMP)|*.BMP|All Files (*.*)|*.*");
const QString kSavingOntoSource = QStringLiteral(
    "%1 is the picture that the logo is made from, and it is kept as it is.\n\n"
    "Choose another name for the logo.");

platform::FormDesign design() {
    return {
        .caption = QStringLiteral("Make Logo From Picture"),
        .border = platform::Border::FixedSingle,
        .clientTwips = {9660, 4575},
        .maxButton = false,
    };
}

// A label whose access key moves the focus to the control it names, as on Windows 95.
QLabel* accessLabel(QWidget* parent, const QString& caption, QWidget* control,
                    const platform::TwipsGeometry& geometry) {
    auto* label = new QLabel(caption, parent);
    label->setBuddy(control);
    platform::place(label, geometry);
    return label;
}

bool isEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The source's name with ".sys" in place of its extension; DOS and host paths alike.
QString suggestedTarget(const QString& source) {
    const qsizetype nameStart = std::max(source.lastIndexOf(u'/'), source.lastIndexOf(u'\\')) + 1;
    const qsizetype dot = source.lastIndexOf(u'.');
    const QString stem = dot > nameStart ? source.left(dot) : source;
    return stem + QStringLiteral(".sys");
}

bool sameFile(const QString& first, const QString& second) {
    try {
        return platform::files::sameFile(first.toStdString(), second.toStdString());
    } catch (const platform::Failure&) {
        return false;
    }
}

}  // namespace

LogoForm::LogoForm() : Form(design()) {
    createControls();
    setTabOrder();
    connectHandlers();
}

void LogoForm::createControls() {
    QWidget* area = client();
    Src = platform::makeTextBox(area, QString(), {1020, 120, 2895, 285});
    Label1 = accessLabel(area, QStringLiteral("&Picture:"), Src, {120, 150, 855, 255});
    Pick = platform::makeButton(area, QStringLiteral("..."), {3960, 120, 375, 285});
    Pick->setFont(platform::systemFont(9.75, true));
    FitFrame = platform::makeFrame(area, QStringLiteral("Fit"), {120, 540, 4215, 615});
    FitContain = platform::makeOptionButton(FitFrame, QStringLiteral("C&ontain"), {120, 240, 1215, 255});
    FitCover = platform::makeOptionButton(FitFrame, QStringLiteral("Co&ver"), {1440, 240, 1215, 255});
    FitStretch = platform::makeOptionButton(FitFrame, QStringLiteral("S&tretch"), {2760, 240, 1215, 255});
    FitContain->setChecked(true);
    Back = platform::makeTextBox(area, logo::nameOf(qRgb(0, 0, 0)), {1500, 1290, 855, 285});
    Label2 = accessLabel(area, QStringLiteral("&Background:"), Back, {120, 1320, 1335, 255});
    BackSwatch = new ColourButton(area, qRgb(0, 0, 0), {2400, 1290, 285, 285});
    Dither = platform::makeCheckBox(area, QStringLiteral("&Dither colours"), {120, 1740, 2775, 255});
    platform::setCheckValue(Dither, 1);
    AnimFrame = platform::makeFrame(area, QStringLiteral("Animation"), {120, 2160, 4215, 1335});
    Animate = platform::makeCheckBox(AnimFrame, QStringLiteral("&Animate a band across the bottom"),
                                     {120, 240, 3975, 255});
    Entry = new QSpinBox(AnimFrame);
    Entry->setRange(1, 255);
    Entry->setValue(logo::defaultStartingEntry);
    platform::place(Entry, {1500, 600, 735, 285});
    Label3 = accessLabel(AnimFrame, QStringLiteral("Starting &entry:"), Entry, {120, 630, 1335, 255});
    Band1 = platform::makeTextBox(AnimFrame, logo::nameOf(logo::defaultBandFirst), {1500, 960, 855, 285});
    Label4 = accessLabel(AnimFrame, QStringLiteral("Band co&lours:"), Band1, {120, 990, 1335, 255});
    Band1Swatch = new ColourButton(AnimFrame, logo::defaultBandFirst, {2400, 960, 285, 285});
    Band2 = platform::makeTextBox(AnimFrame, logo::nameOf(logo::defaultBandSecond), {2760, 960, 855, 285});
    Band2Swatch = new ColourButton(AnimFrame, logo::defaultBandSecond, {3660, 960, 285, 285});
    PreviewFrame = platform::makeFrame(area, QStringLiteral("Preview"), {4500, 60, 5040, 3930});
    Preview = new platform::Image(PreviewFrame, {120, 240, 4800, 3600});  // 4:3, as the screen shows it
    preview_.emplace(Preview);
    Busy = new QLabel(QStringLiteral("Converting..."), PreviewFrame);
    Busy->setAlignment(Qt::AlignCenter);
    Busy->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Busy->setAutoFillBackground(true);
    platform::place(Busy, {1770, 1852, 1500, 375});
    Busy->hide();
    Save = platform::makeButton(area, QStringLiteral("&Save..."), {7080, 4080, 1155, 375});
    Save->setEnabled(false);
    Close = platform::makeButton(area, QStringLiteral("&Close"), {8385, 4080, 1155, 375});
    setDefaultButton(Save);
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

void LogoForm::setTabOrder() {
    QWidget* order[] = {Src,        Pick,        FitContain, FitCover, FitStretch, Back,
                        BackSwatch, Dither,      Animate,    Entry,    Band1,      Band1Swatch,
                        Band2,      Band2Swatch, Save,       Close};
    for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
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
    const auto colourBox = [this](QLineEdit* box, ColourButton* swatchButton) {
        connect(box, &QLineEdit::textEdited, this, [this, box, swatchButton] {
            platform::runHandler([&] { Colour_Change(box, swatchButton); });
        });
        connect(swatchButton, &QPushButton::clicked, this, [this, box, swatchButton] {
            platform::runHandler([&] { Swatch_Click(box, swatchButton); });
        });
    };
    colourBox(Back, BackSwatch);
    colourBox(Band1, Band1Swatch);
    colourBox(Band2, Band2Swatch);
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
    const QString selected = platform::forms().load<shell::Form1>()->selectedPath();
    if (selected == shell::Form1::selectionPrompt()) return;
    Src->setText(selected);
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
            for (QLineEdit* box : {Back, Band1, Band2})
                if (watched == box) platform::runHandler([this, box] { Colour_LostFocus(box); });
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
    const auto colour = [](QLineEdit* box, ColourButton* swatchButton, QRgb value) {
        box->setText(logo::nameOf(value));
        swatchButton->setColour(value);
    };
    colour(Back, BackSwatch, chosen.background);
    platform::setCheckValue(Dither, chosen.dither ? 1 : 0);
    platform::setCheckValue(Animate, chosen.animate ? 1 : 0);
    Entry->setValue(chosen.band.startingEntry);
    colour(Band1, Band1Swatch, chosen.band.first);
    colour(Band2, Band2Swatch, chosen.band.second);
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
    Dlg.DialogTitle = QStringLiteral("Select Picture");
    Dlg.Filter = kPicturesFilter;
    Dlg.FilterIndex = 1;
    Dlg.CancelError = true;
    if (Dlg.FileName.isEmpty()) Dlg.FileName = Src->text();
    if (platform::fileChosen(Dlg, &platform::CommonDialog::ShowOpen)) useSource(Dlg.FileName);
}

void LogoForm::useSource(const QString& path) {
    Src->setText(path);
    Src->setModified(false);
    loadSource();
}

void LogoForm::Option_Change() {
    enableAnimationControls();
    convertSource();
}

// A valid colour shows in its swatch and the preview at once; the text box keeps what is typed.
void LogoForm::Colour_Change(QLineEdit* box, ColourButton* swatchButton) {
    const std::optional<QRgb> colour = logo::colourNamed(box->text());
    if (!colour || *colour == swatchButton->colour()) return;
    swatchButton->setColour(*colour);
    convertSource();
}

// A text that names no colour gives way to the colour in force.
void LogoForm::Colour_LostFocus(QLineEdit* box) {
    const ColourButton* swatchButton = box == Back ? BackSwatch : box == Band1 ? Band1Swatch : Band2Swatch;
    if (!logo::colourNamed(box->text())) box->setText(logo::nameOf(swatchButton->colour()));
}

void LogoForm::Swatch_Click(QLineEdit* box, ColourButton* swatchButton) {
    Dlg.Color = swatchButton->colour();
    Dlg.CancelError = true;
    if (!platform::colourChosen(Dlg) || Dlg.Color == swatchButton->colour()) return;
    box->setText(logo::nameOf(Dlg.Color));
    swatchButton->setColour(Dlg.Color);
    convertSource();
}

// Save asks for the target (the picture's name with .sys), never the picture itself, writes the
// logo in one step and hands it to the main window, ready for Change.
void LogoForm::Save_Click() {
    Src_LostFocus();
    if (!preview_->logo()) return;
    Dlg.DialogTitle = QStringLiteral("Save Logo As");
    Dlg.Filter = kLogoFilter;
    Dlg.FilterIndex = 1;
    Dlg.CancelError = true;
    Dlg.FileName = suggestedTarget(Src->text());
    for (;;) {
        if (!platform::fileChosen(Dlg, &platform::CommonDialog::ShowSave)) return;
        if (!sameFile(Dlg.FileName, Src->text())) break;
        platform::messageBox(kSavingOntoSource.arg(Dlg.FileName));
    }
    logo::writeLogoFile(*preview_->logo(), Dlg.FileName.toStdString());
    platform::forms().load<shell::Form1>()->selectPath(Dlg.FileName);
    unload();
    platform::forms().show<shell::Form1>();
}

void LogoForm::Close_Click() { unload(); }

void LogoForm::Timer1_Timer() { preview_->cycle(); }

void LogoForm::Worker_Converted(const logo::LogoPicture& picture) {
    showBusy(false);
    preview_->show(picture);
    Save->setEnabled(true);
    Timer1->setEnabled(preview_->hasCycledRun() && options().band.has_value());
}

// A picture that cannot be read leaves an empty preview and nothing to save; the failure goes
// to the boundary, which shows its number and the path.
void LogoForm::Worker_Failed(const std::exception_ptr& failure) {
    showBusy(false);
    clearPreview();
    sourceFailed_ = true;
    std::rethrow_exception(failure);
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
