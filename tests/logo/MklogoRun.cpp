// SPDX-License-Identifier: GPL-3.0-or-later
#include "MklogoRun.h"

#include "ChildProcess.h"

namespace fs = std::filesystem;

// Runs mklogo, or the launcher given in its place, as a child process whose standard output goes
// to a file; that file is read back once runChild has returned.
CommandRun mklogo(const QStringList& arguments, const fs::path& standardInput, const char* launcher) {
    ChildRun run(launcher ? launcher : VANTREL_BIN_DIR "/mklogo");
    for (const QString& argument : arguments) run.arguments.push_back(argument.toStdString());
    run.standardInput = standardInput;
    run.standardOutput = fs::temp_directory_path() / "mklogo.out";
    const ChildResult result = runChild(run);
    return {result.exitCode, QString::fromStdString(result.errorOutput),
            QString::fromStdString(readFile(run.standardOutput))};
}
