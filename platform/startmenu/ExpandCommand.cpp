#include "platform/startmenu/ExpandCommand.h"

#include "platform/forms/Services.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>

#include <string_view>

namespace fs = std::filesystem;

namespace platform {

namespace {

ExpandCommand* installed = nullptr;

// The expand program says what went wrong in one line on its error output: "expand: <what>".
std::string firstLine(const QByteArray& output) {
    std::string text = output.toStdString();
    text = text.substr(0, text.find('\n'));
    constexpr std::string_view prefix = "expand: ";
    return text.starts_with(prefix) ? text.substr(prefix.size()) : text;
}

std::string timeLimitText(int timeoutMs) {
    return "expand did not finish within " + std::to_string((timeoutMs + 999) / 1000) +
           " seconds and was stopped";
}

}  // namespace

ExpandProgram::ExpandProgram(QString program, int timeoutMs)
    : program_(std::move(program)), timeoutMs_(timeoutMs) {}

ExpandResult ExpandProgram::expand(const fs::path& compressed, const fs::path& destination) {
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program_, {QString::fromStdString(compressed.string()),
                             QString::fromStdString(destination.string())});
    if (!process.waitForStarted())
        return {ExpandProblem::ProgramMissing,
                program_.toStdString() + ": " + process.errorString().toStdString()};

    // The event loop runs while expand does, so that windows repaint; a stalled expand is killed.
    QEventLoop running;
    QObject::connect(&process, &QProcess::finished, &running, &QEventLoop::quit);
    bool timedOut = false;
    const auto limit = services().clock->createTimer([&] {
        timedOut = true;
        process.kill();
    });
    limit->start(timeoutMs_);
    if (process.state() != QProcess::NotRunning) running.exec();
    limit->stop();

    if (timedOut) return {ExpandProblem::TimedOut, timeLimitText(timeoutMs_)};
    if (process.exitStatus() != QProcess::NormalExit)
        return {ExpandProblem::Failed, "expand stopped unexpectedly"};
    return {problemOfExitStatus(process.exitCode()), firstLine(process.readAllStandardError())};
}

ExpandCommand& expandCommand() {
    if (installed) return *installed;
    static ExpandProgram besideThisProgram(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("expand")));
    return besideThisProgram;
}

void installExpandCommand(ExpandCommand* command) { installed = command; }

}  // namespace platform
