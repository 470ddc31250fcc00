// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/preview/BootPreview.h"

#include "platform/files/DosPath.h"
#include "platform/base/Failure.h"
#include "platform/files/Files.h"
#include "platform/image/ImageLock.h"
#include "platform/settings/SettingsStore.h"
#include "platform/files/TempFile.h"
#include "platform/emulator/ImageFormat.h"
#include "platform/forms/Handlers.h"
#include "platform/forms/Services.h"
#include "vantrel/preview/PreviewSettings.h"

#include <QBuffer>

namespace vantrel::preview {

namespace {

using platform::emulator::BootDisk;

// Runs a machine from the disk image behind drive C: and shows its screen for a limited time.
// Loading the form finds the image, reads the settings and starts the machine; after that a timer
// and the machine's signals drive the window. Each tick before the limit asks for a frame, and
// each frame that arrives replaces both the picture and the copy kept for saving. A halt, a
// failure or the time limit stops the timer, and the last picture stays.
const char* const kDrive = "c:\\";

// The client size follows from the controls: 120 + 7200 + 120 = 7440 across, and 6780 + 375 + 120
// = 7275 down to the margin under the buttons. Moving a control in createControls() may need a
// change here.
platform::FormDesign design() {
    return {
        .caption = QStringLiteral("Boot Preview"),
        .border = platform::Border::FixedSingle,
        .clientTwips = {7440, 7275},
        .maxButton = false,
    };
}

// Part seconds are cut off, not rounded, and seconds are padded to two digits: 75900 ms gives
// "1:15" and 5000 ms gives "0:05".
QString minutesAndSeconds(int ms) {
    const int seconds = ms / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString elapsedCaption(int ms) { return QStringLiteral("Elapsed: %1").arg(minutesAndSeconds(ms)); }

// Why a machine stopped that QEMU still runs; where KVM gave up, the setting that avoids it.
QString haltMessage(const QString& runState, bool onKvm) {
    // Without KVM the same run state falls through to the general message, because the advice to
    // leave KVM would be of no use.
    if (runState == u"internal-error" && onKvm)
        return QStringLiteral(
                   "The machine stopped: KVM could not go on running it (QEMU's run state is "
                   "internal-error). To run it on QEMU's own emulation instead, set the Boot Preview "
                   "setting Accelerator to tcg (in %1).")
            .arg(QString::fromStdString(platform::SettingsStore::forUser().file().string()));
    if (runState == u"io-error")  // QEMU stops only when a write finds no space
        return QStringLiteral(
                   "The machine stopped: the temporary folder %1 has no space left for its writes "
                   "(QEMU's run state is io-error).")
            .arg(QString::fromStdString(platform::tempDirectory().string()));
    return QStringLiteral("The machine stopped: QEMU's run state is %1.").arg(runState);
}

QByteArray pngOf(const QImage& frame) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    frame.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

// The controls have to exist before connectHandlers() uses their pointers. The machine is not
// started here but in Form_Load().
BootPreview::BootPreview() : Form(design()) {
    createControls();
    connectHandlers();
}

void BootPreview::createControls() {
    QWidget* area = client();
    Screen = new platform::Image(area, {120, 120, 7200, 5400});  // 4:3, as the machine's monitor
    Screen->setAutoFillBackground(true);
    Screen->setPalette(QPalette(Qt::black));
    Screen->setAccessibleName(QStringLiteral("Screen of the booting machine"));
    Elapsed = new platform::Label(area, elapsedCaption(0), {120, 5640, 1815, 255});
    State = new platform::Label(area, QString(), {2040, 5640, 5280, 495});
    State->setWordWrap(true);
    Note = new platform::Label(area, QString(), {120, 6180, 7200, 495});
    Note->setWordWrap(true);
    SaveFrame = platform::makeButton(area, QStringLiteral("Save &Frame..."), {4800, 6780, 1215, 375});
    // There is nothing to save until machine_FrameReady() has received a first frame, which
    // enables the button.
    SaveFrame->setEnabled(false);
    Close = platform::makeButton(area, QStringLiteral("&Close"), {6105, 6780, 1215, 375});
    setDefaultButton(Close);
    setCancelButton(Close);
    // Made switched off; startMachine() enables it once the image and the settings have been
    // accepted.
    Timer1 = new platform::Timer(this, kRefreshMs, false);
}

void BootPreview::connectHandlers() {
    using platform::connectHandler;
    connectHandler(Timer1, &platform::Timer::tick, this, &BootPreview::Timer1_Timer);
    connectHandler(SaveFrame, &QPushButton::clicked, this, &BootPreview::SaveFrame_Click);
    connectHandler(Close, &QPushButton::clicked, this, &BootPreview::Close_Click);
    using Machine = platform::emulator::EmulatedMachine;
    connectHandler(&machine_, &Machine::running, this, &BootPreview::machine_Running);
    // This signal and the two below carry an argument, which the lambda hands to the handler
    // inside runHandler().
    connect(&machine_, &Machine::frameReady, this,
            [this](const QImage& frame) { platform::runHandler([&] { machine_FrameReady(frame); }); });
    connect(&machine_, &Machine::halted, this,
            [this](const QString& runState) { platform::runHandler([&] { machine_Halted(runState); }); });
    connect(&machine_, &Machine::failed, this,
            [this](const QString& message) { platform::runHandler([&] { machine_Failed(message); }); });
}

void BootPreview::Form_Load() {
    centre();
    startMachine();
}

namespace {

// A link whose image is gone is no folder either.
QString driveIsNoImage() {
    const std::optional<std::string> missing = platform::missingDriveTarget('c');
    if (!missing) return QStringLiteral("Drive C: is a folder, not a disk image.");
    QString text = QString::fromStdString(*missing) + QLatin1Char('.');
    // The target's text opens a sentence here, hence the capital. front() needs a string that is
    // not empty, which the full stop added above ensures.
    text.front() = text.front().toUpper();
    return text;
}

}  // namespace

// What cannot start is said once in a message box; the window stays, with the reason in short.
void BootPreview::startMachine() {
    const std::optional<std::filesystem::path> image = platform::driveImage('c');
    // Without an image only the caption gives the reason: no message box opens, and the timer
    // stays off.
    if (!image) {
        State->setCaption(driveIsNoImage());
        return;
    }
    // The format is filled in inside the try block below, because finding it can throw.
    BootDisk disk{*image, {}};
    platform::emulator::MachineOptions options;
    try {
        options = readMachineOptions();
        disk.format = platform::emulator::qemuFormatOf(*image, kDrive);
    } catch (const SettingRefused& refused) {
        machine_Failed(QString::fromStdString(refused.what()));
        return;
    } catch (const platform::Failure& failure) {
        machine_Failed(QString::fromStdString(failure.description()));
        return;
    }
    // This only adds a note; the preview starts all the same.
    if (platform::disk::inUseByMachine(*image))
        Note->setCaption(QStringLiteral(
            "A machine is running on this disk image: the preview shows the disk as last written, "
            "not what that machine still holds in memory."));
    State->setCaption(QStringLiteral("Starting the machine..."));
    // Enabled before start(), so that a failure reported during that call can still switch it off
    // through machine_Failed(). In the other order the timer would go on ticking for a machine
    // that never ran.
    Timer1->setEnabled(true);
    machine_.start(options, disk);
}

// Elapsed time counts from power-on in the timer's ticks; at the limit the machine is ended.
void BootPreview::Timer1_Timer() {
    // Adds the nominal interval, not a measured time, so late ticks make both the caption and the
    // limit lag behind the clock.
    elapsedMs_ += kRefreshMs;
    Elapsed->setCaption(elapsedCaption(elapsedMs_));
    if (elapsedMs_ < kLimitMs) {
        machine_.requestFrame();
        return;
    }
    // The timer goes off first; further ticks would come back here and end the machine again.
    Timer1->setEnabled(false);
    machine_.end();
    State->setCaption(
        QStringLiteral(
            "Stopped after %1. Close the window and choose View > Boot Preview again to look once more.")
            .arg(minutesAndSeconds(kLimitMs)));
}

void BootPreview::machine_Running() {
    // Lets machine_Failed() tell a machine that stopped from one that never started.
    ran_ = true;
    State->setCaption(machine_.usesKvm() ? QStringLiteral("Running, on KVM.")
                                         : QStringLiteral("Running, on QEMU's emulation (no KVM)."));
    // Asks at once, so that the first picture does not wait for the next tick.
    machine_.requestFrame();
}

void BootPreview::machine_FrameReady(const QImage& frame) {
    frame_ = frame;
    Screen->setPicture(QPixmap::fromImage(frame));
    SaveFrame->setEnabled(true);
}

// A stopped machine shows one frame for good: it is ended, and that frame stays.
void BootPreview::machine_Halted(const QString& runState) {
    // usesKvm() is asked after end(), so its answer has to outlast the machine.
    machine_.end();
    machine_Failed(haltMessage(runState, machine_.usesKvm()));
}

// Also called by startMachine() before the timer was enabled, where switching it off changes
// nothing.
void BootPreview::machine_Failed(const QString& message) {
    Timer1->setEnabled(false);
    State->setCaption(ran_ ? QStringLiteral("The machine has stopped.")
                           : QStringLiteral("The machine could not start."));
    platform::messageBox(message);
}

// The frame as QEMU gave it, at its own size, written in one step by the layer's writer.
void BootPreview::SaveFrame_Click() {
    Dlg.DialogTitle = QStringLiteral("Save Frame As");
    Dlg.Filter = QStringLiteral("PNG Pictures (*.png)|*.png|All Files (*.*)|*.*");
    Dlg.FilterIndex = 1;
    Dlg.CancelError = true;
    Dlg.FileName = QStringLiteral("boot-preview.png");
    // QImage shares its pixels until one side changes, so this copy is cheap, and a later
    // assignment to frame_ leaves it as it was.
    const QImage kept = frame_;  // frames keep coming while the dialog is open
    if (!platform::fileChosen(Dlg, &platform::CommonDialog::ShowSave)) return;
    // The picture is encoded before the target is created, so the file is not involved until its
    // bytes are ready.
    const QByteArray png = pngOf(kept);
    platform::files::AtomicFile target(Dlg.FileName.toStdString());
    target.write(
        {reinterpret_cast<const std::uint8_t*>(png.constData()), static_cast<std::size_t>(png.size())});
    target.commit();
}

void BootPreview::Close_Click() { unload(); }

}  // namespace vantrel::preview
