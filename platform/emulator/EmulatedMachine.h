// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/emulator/MachineOptions.h"
#include "platform/emulator/QemuArguments.h"

#include <QImage>
#include <QObject>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <memory>

namespace platform {
class ServingChild;
}

// A QEMU (qemu-system-i386) that boots a disk image in a throwaway snapshot and hands out its
// screen on request (QMP screendump into a private folder). It is a serving child of the layer's
// runner that speaks QMP on its standard input and output, read and written in the event loop.
// It ends with its owner: the object's end or destruction quits it (a kill after a short wait,
// neither turning the event loop), and a killed program takes it along (the parent-death signal).
namespace platform::emulator {

class QmpChannel;

inline constexpr const char* kQemuProgram = "qemu-system-i386";
inline constexpr const char* kQemuPackage = "qemu-system-x86";

class EmulatedMachine : public QObject {
    Q_OBJECT

public:
    explicit EmulatedMachine(QObject* parent = nullptr);
    ~EmulatedMachine() override;

    // Starts QEMU; failed() follows when it cannot start.
    void start(const MachineOptions& options, const BootDisk& disk);
    // Asks for the screen as it is now; false while a frame is on its way or nothing runs.
    bool requestFrame();
    // Quits QEMU and waits for it; no failure is reported for its end.
    void end();

    bool isRunning() const;
    bool usesKvm() const { return accelerator_ == Accelerator::Kvm; }
    qint64 processId() const;  // 0 when nothing runs

signals:
    // QMP answers: frames may be asked for.
    void running();
    void frameReady(const QImage& frame);
    // The emulated machine stopped while QEMU goes on (it said STOP, or was found stopped), and
    // nothing will start it again; with QEMU's run state, such as "internal-error".
    void halted(const QString& runState);
    // QEMU could not start, or ended on its own; with QEMU's own message, or "The machine switched
    // itself off." when the guest did.
    void failed(const QString& message);

private:
    void startProcess(const QString& program, const QStringList& arguments);
    void processEnded();
    void reportEnd();
    void frameWritten(const QString& error);
    void askRunState();
    QString framePath() const;

    std::unique_ptr<ServingChild> process_;
    std::unique_ptr<QSocketNotifier> endNotice_;
    std::unique_ptr<QmpChannel> qmp_;  // goes before the process whose socket it reads
    std::unique_ptr<QTemporaryDir> folder_;
    Accelerator accelerator_ = Accelerator::Tcg;
    bool ending_ = false;
    bool frameRequested_ = false;
    bool halted_ = false;
    bool pngFrames_ = true;  // until this QEMU says that its screendump has no format
};

}  // namespace platform::emulator
