#include "platform/startmenu/ExpandCommand.h"

#include "platform/core/Failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <string_view>

namespace fs = std::filesystem;

namespace platform {

namespace {

ExpandCommand* installed = nullptr;

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// "<description>: <path>", the way the expand program names a failed file operation.
bool names(std::string_view message, FailureCode code, const fs::path& path) {
    return startsWith(message, Failure::classicDescription(code) + ": " + path.string());
}

// The expand program says what went wrong in one line on its error output: "expand: <what>".
ExpandProblem problemOf(std::string_view message, const fs::path& compressed, const fs::path& destination) {
    if (names(message, FailureCode::FileNotFound, compressed)) return ExpandProblem::CompressedFileMissing;
    if (startsWith(message, Failure::classicDescription(FailureCode::DiskFull))) return ExpandProblem::DiskFull;
    if (names(message, FailureCode::PathNotFound, destination)) return ExpandProblem::DestinationFolderMissing;
    if (names(message, FailureCode::PermissionDenied, destination)) return ExpandProblem::DestinationRefused;
    for (std::string_view damaged : {"Not an SZDD", "Unknown SZDD", "Compressed data cut short"})
        if (startsWith(message, damaged)) return ExpandProblem::CompressedFileDamaged;
    return ExpandProblem::Failed;
}

std::string firstLine(QByteArray output) {
    std::string text = output.toStdString();
    text = text.substr(0, text.find('\n'));
    constexpr std::string_view prefix = "expand: ";
    return startsWith(text, prefix) ? text.substr(prefix.size()) : text;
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
        return {ExpandProblem::ProgramMissing, program_.toStdString() + ": " + process.errorString().toStdString()};
    if (!process.waitForFinished(timeoutMs_)) {
        process.kill();
        process.waitForFinished();
        return {ExpandProblem::Failed, "expand did not finish in time"};
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return {ExpandProblem::Failed, "expand stopped unexpectedly"};
    if (process.exitCode() == 0) return {};
    const std::string message = firstLine(process.readAllStandardError());
    return {problemOf(message, compressed, destination), message};
}

ExpandCommand& expandCommand() {
    if (installed) return *installed;
    static ExpandProgram besideThisProgram(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("expand")));
    return besideThisProgram;
}

void installExpandCommand(ExpandCommand* command) { installed = command; }

}  // namespace platform
