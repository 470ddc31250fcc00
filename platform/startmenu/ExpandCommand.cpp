// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/startmenu/ExpandCommand.h"

#include "platform/process/ChildProgram.h"
#include "platform/base/Failure.h"

#include <QCoreApplication>
#include <QDir>

#include <string_view>

namespace fs = std::filesystem;

namespace platform {

namespace {

ExpandCommand* installed = nullptr;

// The expand program says what went wrong in one line on its error output: "expand: <what>".
std::string firstLine(std::string text) {
    text = text.substr(0, text.find('\n'));
    constexpr std::string_view prefix = "expand: ";
    return text.starts_with(prefix) ? text.substr(prefix.size()) : text;
}

}  // namespace

ExpandProgram::ExpandProgram(QString program, int timeoutMs)
    : program_(std::move(program)), timeoutMs_(timeoutMs) {}

// Through the layer's child runner: the event loop turns while expand works, and a stalled
// expand is killed when its time limit runs out.
ExpandResult ExpandProgram::expand(const fs::path& compressed, const fs::path& destination) {
    const ChildRequest request{{program_.toStdString(), compressed.string(), destination.string()},
                               {"LC_ALL=C.UTF-8"},
                               {},
                               std::chrono::milliseconds(timeoutMs_)};
    ChildResult result;
    try {
        result = runChild(request);
    } catch (const Failure& failure) {
        return {ExpandProblem::ProgramMissing, failure.description()};
    }
    if (result.timedOut) return {ExpandProblem::TimedOut, timeLimitText(request)};
    if (result.exitStatus < 0) return {ExpandProblem::Failed, "expand stopped unexpectedly"};
    return {problemOfExitStatus(result.exitStatus), firstLine(result.errors)};
}

ExpandCommand& expandCommand() {
    if (installed) return *installed;
    static ExpandProgram besideThisProgram(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("expand")));
    return besideThisProgram;
}

void installExpandCommand(ExpandCommand* command) { installed = command; }

}  // namespace platform
