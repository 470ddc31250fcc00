// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstallerFixture.h"

#include "ChildProcess.h"
#include "install/FileTable.h"
#include "install/Form1.h"
#include "install/Form3.h"
#include "install/Windows.h"
#include "install/message.h"

#include <QDir>

#include <fstream>

namespace fs = std::filesystem;

// Gives the installer tests a fake expand command, a medium folder and helpers that step through
// the windows or read desktop entries. The constructor installs fakeExpand and makes medium() the
// working folder, so an installation run by installTo ends up in FakeExpand::expand, which logs it
// in calls. entryValue returns the still escaped text that execArguments expects, and
// execArguments undoes the escapes through unescapedValue before it looks at quotes.
platform::ExpandResult FakeExpand::expand(const fs::path& compressed, const fs::path& destination) {
    // Logged before the outcome is known, so calls also counts refused attempts.
    calls.push_back({compressed, destination});
    const auto answer = answers.find(compressed.filename().string());
    if (answer != answers.end()) return answer->second;
    // The walk ends at the root, which is its own parent. For /c/a/b/x with a plain file at /c/a,
    // it passes /c/a/b and stops at /c/a. It has to precede the check for a missing folder, which
    // would otherwise claim this case too.
    for (fs::path folder = destination.parent_path(); folder != folder.parent_path();
         folder = folder.parent_path())
        if (fs::is_regular_file(folder)) return {platform::ExpandProblem::DestinationNotAFolder, ""};
    if (!fs::is_directory(destination.parent_path()))
        return {platform::ExpandProblem::DestinationFolderMissing, ""};
    std::ofstream(destination, std::ios::binary) << "expanded " << compressed.filename().string();
    return {};
}

namespace {

// Standard output and error together, as a user would read them.
ChildResult runWithOutput(const fs::path& program, const std::string& argument) {
    ChildRun run(program, {argument});
    run.outputWithErrors = true;
    return runChild(run);
}

}  // namespace

void expectValidDesktopFile(const fs::path& path) {
    const ChildResult check = runWithOutput("desktop-file-validate", path.string());
    EXPECT_EQ(check.exitCode, 0) << path;
    // The validator can print warnings and still exit with 0, so the exit code alone is not
    // enough.
    EXPECT_EQ(check.errorOutput, "") << path;
}

void expectGioLaunches(const fs::path& path) {
    ChildRun run("gio", {"launch", path.string()});
    run.outputWithErrors = true;
    const ChildResult launch = runChild(run);
    EXPECT_EQ(launch.exitCode, 0) << path;
    EXPECT_EQ(launch.errorOutput, "") << path;
}

std::string unescapedValue(const std::string& value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        // The index moves past the escaped character, so the result of one escape never starts
        // another: \\s gives a backslash and an s, not a backslash and a space.
        switch (value[++i]) {
        case 's': text += ' '; break;
        case 'n': text += '\n'; break;
        case 't': text += '\t'; break;
        case 'r': text += '\r'; break;
        case '\\': text += '\\'; break;
        default: text += '\\', text += value[i];
        }
    }
    return text;
}

// Strict about what the desktop entry rules ask for: inside quotes, ", `, $ and \ only with a
// backslash; outside them, no reserved character at all.
std::vector<std::string> execArguments(const std::string& execValue) {
    std::vector<std::string> malformed{"<malformed Exec: " + execValue + ">"};
    const std::string_view mustEscape = "\"`$\\";
    const std::string_view reserved = "\t\n\"'\\><~|&;$*?#()`";
    // A literal backslash in a quoted argument takes four in the file: this call leaves two, and
    // the loop leaves one.
    const std::string line = unescapedValue(execValue);
    std::vector<std::string> arguments;
    std::string argument;
    // Tells an empty argument from none: a pair of quotes yields an empty string, extra spaces
    // yield nothing.
    bool inArgument = false;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '%') {
            if (i + 1 == line.size() || line[i + 1] != '%') return malformed;  // a field code
            argument += line[++i];
            inArgument = true;
        } else if (quoted && c == '\\') {
            if (i + 1 == line.size() || mustEscape.find(line[i + 1]) == std::string_view::npos)
                return malformed;
            argument += line[++i];
        } else if (c == '"') {
            quoted = !quoted;
            inArgument = true;
        } else if (!quoted && c == ' ') {
            if (inArgument) arguments.push_back(argument);
            argument.clear();
            inArgument = false;
        } else if (quoted ? c == '`' || c == '$' : reserved.find(c) != std::string_view::npos) {
            return malformed;
        } else {
            argument += c;
            inArgument = true;
        }
    }
    if (quoted) return malformed;
    if (inArgument) arguments.push_back(argument);
    return arguments;
}

std::string entryValue(const std::string& entry, const std::string& key) {
    // The leading newline keeps Name from matching inside GenericName=, and also means that a key
    // on the very first line is not found.
    const std::string start = "\n" + key + "=";
    const std::size_t at = entry.find(start);
    if (at == std::string::npos) return "<absent>";
    const std::size_t from = at + start.size();
    // With "[Desktop Entry]\nExec=abc\n" and Exec, from is 21 and the newline is at 24, so three
    // characters are taken. Without a final newline the count is huge and substr stops at the end.
    return entry.substr(from, entry.find('\n', from) - from);
}

InstallerFixture::InstallerFixture() : previousFolder_(QDir::currentPath()) {
    install::registerWindows(platform::forms());
    platform::installExpandCommand(&fakeExpand);
    fs::create_directories(medium());
    QDir::setCurrent(QString::fromStdString(medium().string()));
}

InstallerFixture::~InstallerFixture() {
    QDir::setCurrent(previousFolder_);
    // The fake is a member and is destroyed after this body, so the pointer to it is withdrawn
    // first.
    platform::installExpandCommand(nullptr);
}

std::map<std::string, std::string> InstallerFixture::writeMedium() {
    std::map<std::string, std::string> contents;
    const fs::path work = home() / "originals";
    for (const install::InstallationFile& file : install::installationFiles()) {
        const std::string name(file.compressedName);
        // A program is told by its content, as expand tells it.
        std::string bytes = file.isProgram ? "#!/bin/sh\n" : "";
        // Every line carries the installed name, so two files swapped by an installation do not
        // compare equal.
        for (int line = 0; line < 300; ++line)
            bytes += std::string(file.installedName) + " line " + std::to_string(line) + "\n";
        const fs::path plain = work / name.substr(0, name.size() - 1);  // mscompress appends "_"
        writeFile(plain, bytes);
        const ChildResult compressed = runWithOutput("/usr/bin/mscompress", plain.string());
        EXPECT_EQ(compressed.exitCode, 0) << compressed.errorOutput;
        fs::rename(work / name, medium() / name);
        contents[std::string(file.installedName)] = bytes;
    }
    return contents;
}

void InstallerFixture::startAndChoose(const QString& destination) {
    platform::forms().load<install::Form3>();
    // The backdrop's tick at 100 opens Form1, so there is no window to find before it.
    advance(100);
    platform::forms().find<install::Form1>()->setDestination(destination);
}

void InstallerFixture::installTo(const QString& destination) {
    startAndChoose(destination);
    platform::forms().find<install::Form1>()->Command1->click();
    advance(2000);
}

QString InstallerFixture::completionText() const {
    const auto* completion = platform::forms().find<install::message>();
    return completion ? completion->Label1->caption() : QStringLiteral("<no completion window>");
}
