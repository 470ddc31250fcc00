// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/emulator/EmulatedMachine.h"

#include "platform/base/Failure.h"
#include "platform/base/Processes.h"
#include "platform/process/ServingChild.h"
#include "platform/files/TempFile.h"
#include "platform/emulator/QmpChannel.h"

#include <QStandardPaths>

#include <csignal>
#include <optional>
#include <sys/stat.h>
#include <utility>
#include <unistd.h>

namespace platform::emulator {

namespace {

constexpr int kQuitWaitMs = 2000;   // QEMU quits in milliseconds; a hung one is killed after this
constexpr int kKillWaitMs = 10000;  // for the kernel to reap it, however loaded the machine

constexpr char kFolderPrefix[] = "vantrel-qemu-";

// A killed program leaves its folder behind, with QEMU's overlay of the guest's writes in it;
// the folders of programs that still run, and anyone else's, are left alone.
void removeFoldersOfEndedPrograms() {
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::directory_iterator it(tempDirectory(), error), end; !error && it != end;
         it.increment(error)) {
        const std::optional<pid_t> maker = processOfFolder(it->path(), kFolderPrefix, '-');
        struct stat info {};
        if (!maker || processRuns(*maker) || ::lstat(it->path().c_str(), &info) != 0 ||
            !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
            continue;
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

QString missingQemuMessage() {
    return QStringLiteral("QEMU (%1) is not installed. Install the package %2, then try again.")
        .arg(QLatin1String(kQemuProgram), QLatin1String(kQemuPackage));
}

}  // namespace

EmulatedMachine::EmulatedMachine(QObject* parent) : QObject(parent) {}

EmulatedMachine::~EmulatedMachine() { end(); }

bool EmulatedMachine::isRunning() const { return process_ && process_->running(); }

qint64 EmulatedMachine::processId() const { return isRunning() ? process_->pid() : 0; }

void EmulatedMachine::start(const MachineOptions& options, const BootDisk& disk) {
    accelerator_ = resolvedAccelerator(options.accelerator);
    const QString program = QStandardPaths::findExecutable(QLatin1String(kQemuProgram));
    if (program.isEmpty()) {
        emit failed(missingQemuMessage());
        return;
    }
    static bool leftFoldersRemoved = false;
    if (!std::exchange(leftFoldersRemoved, true)) removeFoldersOfEndedPrograms();
    const QString pattern = QString::fromStdString(
        (tempDirectory() / (kFolderPrefix + std::to_string(::getpid()) + "-XXXXXX")).string());
    folder_ = std::make_unique<QTemporaryDir>(pattern);
    if (!folder_->isValid()) {
        emit failed(QStringLiteral("The temporary folder %1 cannot be made: %2")
                        .arg(pattern, folder_->errorString()));
        return;
    }
    startProcess(program, qemuArguments(options, accelerator_, disk));
}

void EmulatedMachine::startProcess(const QString& program, const QStringList& arguments) {
    ChildRequest request;
    request.arguments.push_back(program.toStdString());
    for (const QString& argument : arguments) request.arguments.push_back(argument.toStdString());
    // QEMU's overlay of the guest's writes goes to its TMPDIR: the private folder, removed with it.
    request.environment = {"TMPDIR=" + folder_->path().toStdString(), "LC_ALL=C.UTF-8"};
    try {
        // Killed, not asked to quit, when the program goes: a killed program cannot tidy up.
        process_ = std::make_unique<ServingChild>(request, Serving{.talks = true, .endSignal = SIGKILL});
    } catch (const Failure& failure) {
        emit failed(QStringLiteral("QEMU (%1) could not be started: %2")
                        .arg(program, QString::fromStdString(failure.description())));
        return;
    }
    endNotice_ = std::make_unique<QSocketNotifier>(process_->endNotice(), QSocketNotifier::Read);
    connect(endNotice_.get(), &QSocketNotifier::activated, this, &EmulatedMachine::processEnded);
    qmp_ = std::make_unique<QmpChannel>(process_->talk(), nullptr);
    connect(qmp_.get(), &QmpChannel::ready, this, [this] {
        if (ending_) return;
        emit running();
        askRunState();  // a machine that stopped before QMP answered said so to no one
    });
    connect(qmp_.get(), &QmpChannel::eventReceived, this, [this](const QString& name) {
        if (name == u"STOP") askRunState();
    });
}

bool EmulatedMachine::requestFrame() {
    if (ending_ || frameRequested_ || !qmp_ || !qmp_->isReady()) return false;
    QJsonObject arguments{{QStringLiteral("filename"), framePath()}};
    if (pngFrames_) arguments.insert(QStringLiteral("format"), QStringLiteral("png"));
    frameRequested_ = true;
    qmp_->execute(QStringLiteral("screendump"), arguments,
                  [this](const QJsonObject&, const QString& error) { frameWritten(error); });
    return true;
}

QString EmulatedMachine::framePath() const {
    return folder_->filePath(pngFrames_ ? QStringLiteral("screen.png") : QStringLiteral("screen.ppm"));
}

// A QEMU older than 7.1 knows no "format" and writes PPM only.
void EmulatedMachine::frameWritten(const QString& error) {
    frameRequested_ = false;
    if (ending_) return;
    if (!error.isEmpty() && pngFrames_ && error.contains(QLatin1String("format"))) {
        pngFrames_ = false;
        requestFrame();
        return;
    }
    if (!error.isEmpty()) {
        emit failed(QStringLiteral("QEMU cannot show its screen: %1").arg(error));
        end();
        return;
    }
    const QImage frame(framePath());
    if (!frame.isNull()) emit frameReady(frame);
}

void EmulatedMachine::askRunState() {
    if (ending_) return;
    qmp_->execute(QStringLiteral("query-status"), {},
                  [this](const QJsonObject& status, const QString& error) {
                      if (ending_ || halted_ || !error.isEmpty() || status.value(u"running").toBool())
                          return;
                      halted_ = true;
                      emit halted(status.value(u"status").toString());
                  });
}

void EmulatedMachine::end() {
    if (!process_ || std::exchange(ending_, true)) return;
    endNotice_->setEnabled(false);  // its end is ours to report: none
    if (process_->ended()) return;
    if (qmp_->isReady())
        qmp_->execute(QStringLiteral("quit"), {}, [](const QJsonObject&, const QString&) {});
    else
        process_->signal(SIGTERM);
    if (process_->endsWithin(std::chrono::milliseconds(kQuitWaitMs))) return;
    process_->signal(SIGKILL);
    process_->endsWithin(std::chrono::milliseconds(kKillWaitMs));
}

void EmulatedMachine::processEnded() {
    if (!process_->ended()) return;
    endNotice_->setEnabled(false);
    qmp_->readWaiting();                       // what it said before it ended comes first
    if (std::exchange(ending_, true)) return;  // nothing more to ask of it
    reportEnd();
}

void EmulatedMachine::reportEnd() {
    const QString message = QString::fromStdString(process_->messages()).trimmed();
    const int exitStatus = process_->exitStatus();
    // QEMU ends well only when asked to (that end is ours) or when the guest switches it off;
    // whatever it warned of on the way is no reason.
    if (exitStatus == 0)
        emit failed(QStringLiteral("The machine switched itself off."));
    else if (!message.isEmpty())
        emit failed(message);
    else if (exitStatus < 0)
        emit failed(QStringLiteral("QEMU ended on a signal."));
    else
        emit failed(QStringLiteral("QEMU ended with exit status %1.").arg(exitStatus));
}

}  // namespace platform::emulator
