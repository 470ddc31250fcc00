// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/animation/AniForm1.h"

#include "platform/base/Failure.h"
#include "platform/files/Files.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Handlers.h"
#include "platform/forms/Services.h"
#include "platform/forms/Style.h"
#include "vantrel/animation/ClassicNumbers.h"
#include "vantrel/animation/StartingEntry.h"
#include "vantrel/animation/aniForm2.h"
#include "vantrel/logo/bitmap/LogoBitmap.h"
#include "vantrel/logo/reading/PictureRefusal.h"
#include "vantrel/state/MainWindowState.h"

#include <QFocusEvent>

#include <optional>
#include <string>

namespace vantrel::animation {

namespace {

const QString kSourcePrompt = QStringLiteral("Source File");
const QString kWarning =
    QStringLiteral("Warning the file you selected may not be the correct size.  See help for more info.");

platform::FormDesign design() {
    return {
        .caption = QStringLiteral("Animatation Maker"),
        .border = platform::Border::FixedSingle,
        .clientTwips = {4545, 2475},
        .controlBox = false,
        .minButton = false,
        .maxButton = false,
    };
}

// Its caption "..." says nothing to a screen reader; `name` says what it does.
QPushButton* pickerButton(QWidget* parent, const QString& name, const platform::TwipsGeometry& geometry) {
    QPushButton* button = platform::makeButton(parent, QStringLiteral("..."), geometry);
    button->setFont(platform::systemFont(9.75, true));
    button->setAccessibleName(name);
    return button;
}

// FileLen, for the source picker: nothing when the name is no readable file.
std::optional<std::uintmax_t> lengthOf(const QString& name) {
    try {
        return platform::files::length(name.toStdString());
    } catch (const platform::Failure&) {
        return std::nullopt;
    }
}

// The source's name with "sys" in place of its last three characters; a text too short for
// that gives no suggestion, and the picker keeps its "*.SYS".
std::optional<QString> suggestedTarget(const QString& source) {
    if (source.size() < 3) return std::nullopt;
    return source.chopped(3) + QStringLiteral("sys");
}

void showWarning() {
    platform::beep();
    platform::messageBox(kWarning);
}

}  // namespace

AniForm1::AniForm1() : Form(design()) {
    createControls();
    setTabOrder();
    connectHandlers();
}

void AniForm1::createControls() {
    QWidget* area = client();
    Label3 = new platform::Label(area, QStringLiteral("Source File"), {120, 120, 1215, 255});
    Src = platform::makeTextBox(area, kSourcePrompt, {1080, 120, 3015, 285});
    Command1 = pickerButton(area, QStringLiteral("Browse for a source file"), {4080, 120, 375, 255});
    Label4 = new platform::Label(area, QStringLiteral("Target File"), {120, 600, 1215, 375});
    Targ = platform::makeTextBox(area, QStringLiteral("Target File"), {1080, 600, 3015, 285});
    Command2 = pickerButton(area, QStringLiteral("Browse for a target file"), {4080, 600, 375, 255});
    Label2 = new platform::Label(area, QStringLiteral("Starting Entry "), {-240, 1080, 1215, 495},
                                 Qt::AlignRight);
    Spin = platform::makeHScrollBar(area, firstStartingEntry, lastStartingEntry,
                                    logo::defaultStartingEntry, {1680, 1080, 2775, 255});
    Strt = platform::makeTextBox(area, QStringLiteral("236"), {1080, 1080, 495, 285});
    Command3 = platform::makeButton(area, QStringLiteral("&Run"), {1320, 2040, 975, 375});
    Check1 = platform::makeCheckBox(area, QStringLiteral("Reverse Animated Pallette Entries"),
                                    {1080, 1560, 2775, 255});
    Command4 = platform::makeButton(area, QStringLiteral("&Test"), {120, 2040, 975, 375});
    Close = platform::makeButton(area, QStringLiteral("&Close"), {3480, 2040, 975, 375});
    setDefaultButton(Close);
    // The fields show paths and numbers; the labels beside them say what they hold.
    Src->setAccessibleName(Label3->caption());
    Targ->setAccessibleName(Label4->caption());
    Spin->setAccessibleName(Label2->caption().trimmed());
    Strt->setAccessibleName(Label2->caption().trimmed());
}

void AniForm1::setTabOrder() {
    QWidget* order[] = {Src, Command1, Targ, Command2, Spin, Strt, Command3, Check1, Command4, Close};
    for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void AniForm1::connectHandlers() {
    using platform::connectHandler;
    connectHandler(Spin, &QScrollBar::valueChanged, this, &AniForm1::Spin_Change);
    Strt->installEventFilter(this);  // its LostFocus, in eventFilter
    connectHandler(Command1, &QPushButton::clicked, this, &AniForm1::Command1_Click);
    connectHandler(Command2, &QPushButton::clicked, this, &AniForm1::Command2_Click);
    connectHandler(Command3, &QPushButton::clicked, this, &AniForm1::Command3_Click);
    connectHandler(Command4, &QPushButton::clicked, this, &AniForm1::Command4_Click);
    connectHandler(Close, &QPushButton::clicked, this, &AniForm1::Close_Click);
}

// LostFocus is the focus moving to another control of this window, not the window itself
// losing the activation to another window or a menu.
bool AniForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Strt && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            platform::runHandler([this] { Strt_LostFocus(); });
    }
    return Form::eventFilter(watched, event);
}

// As in the main window, a store that cannot be read is reported and the window goes on with
// its design values.
void AniForm1::Form_Load() {
    centre();
    Src->setText(state::mainWindow().selectedPath());
    try {
        readSettings();
    } catch (const platform::Failure&) {
        platform::reportCurrentFailure();
    }
}

MakerSettings AniForm1::settings() const {
    return {
        .source = Src->text(),
        .target = Targ->text(),
        .startingEntry = Spin->value(),
        .reversePalette = platform::checkValue(Check1),
    };
}

void AniForm1::readSettings() {
    const MakerSettings stored = readMakerSettings(settings());
    Targ->setText(stored.target);
    Spin->setValue(stored.startingEntry);
    platform::setCheckValue(Check1, stored.reversePalette);
}

void AniForm1::Flip(std::span<std::uint8_t> block) const { logo::flip(block, startingEntry()); }

void AniForm1::Spin_Change() { Strt->setText(QString::fromStdString(str(Spin->value()))); }

void AniForm1::Strt_LostFocus() {
    if (const std::optional<int> entry = typedStartingEntry(Strt->text().toStdString()))
        Spin->setValue(*entry);
    Strt->setText(QString::fromStdString(str(Spin->value())));
}

void AniForm1::Command1_Click() {
    Dlg.DialogTitle = QStringLiteral("Select Source File");
    // A dialog that holds no name yet proposes bitmaps too: Src holds the main window's selection
    // or its prompt when the maker opens.
    if (Src->text() == kSourcePrompt || Dlg.FileName.isEmpty()) Dlg.FileName = QStringLiteral("*.BMP");
    Dlg.Filter = QStringLiteral("Bitmap Files (*.BMP)|*.BMP|Logo Files (*.SYS)|*.SYS|All Files (*.*)|*.*");
    Dlg.FilterIndex = 1;
    Dlg.ShowOpen();
    const std::optional<std::uintmax_t> length = lengthOf(Dlg.FileName);
    if (!length) return;
    if (logo::passesLogoLengthTest(*length))
        Src->setText(Dlg.FileName);
    else
        platform::beep();
}

void AniForm1::Command2_Click() {
    Dlg.DialogTitle = QStringLiteral("Select Target File");
    Dlg.FileName = QStringLiteral("*.SYS");
    // The main window's prompt, taken over while no picture was selected there, is no name either.
    if (Src->text() != kSourcePrompt && Src->text() != state::selectionPrompt())
        if (const std::optional<QString> suggestion = suggestedTarget(Src->text()))
            Dlg.FileName = *suggestion;
    Dlg.Filter = QStringLiteral("Logo Files (*.SYS)|*.SYS|Bitmap Files (*.BMP)|*.BMP|All Files (*.*)|*.*");
    Dlg.FilterIndex = 1;
    Dlg.ShowSave();
    if (Dlg.FileName == Src->text()) {
        platform::beep();
        return;
    }
    Targ->setText(Dlg.FileName);
}

// Run: the transform, the settings, and the target handed to the main window. The warning is
// for a source of the wrong length; any other failure is the handler's numbered failure, naming
// its path. Run stays disabled after a failure until the window is loaded again.
void AniForm1::Command3_Click() {
    if (!logo::passesLogoLengthTest(Src->text().toStdString())) return showWarning();
    Command3->setEnabled(false);
    logo::transformLogo(Src->text().toStdString(), Targ->text().toStdString(), startingEntry(),
                        direction() == CycleDirection::Reverse,
                        [this](std::span<std::uint8_t> block) { Flip(block); });
    writeSettings();
    state::mainWindow().selectPath(Targ->text());
    unload();
    state::showMainWindow();
}

// Test: the viewer reads this window's fields while it loads; an open one is only raised. As with
// Run, only a source of the wrong length gives the warning.
void AniForm1::Command4_Click() {
    if (!logo::passesLogoLengthTest(Src->text().toStdString())) return showWarning();
    writeSettings();
    // The viewer reads a copy of the source: the source is what the user is told of.
    try {
        platform::forms().show<aniForm2>();
    } catch (const logo::UnreadablePicture& refusal) {
        platform::messageBox(logo::unreadablePictureMessage(Src->text(), refusal));
    }
}

void AniForm1::Close_Click() { unload(); }

void AniForm1::writeSettings() { writeMakerSettings(settings()); }

}  // namespace vantrel::animation
