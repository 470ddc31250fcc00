// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/expand/ExpandProblem.h"

#include <QString>

#include <filesystem>

namespace platform {

// The expand command: decompresses one MS-DOS COMPRESS ("SZDD") file and is waited for, so that
// its caller learns what became of it.
class ExpandCommand {
public:
    virtual ~ExpandCommand() = default;
    // Both are host paths, passed on as they stand.
    virtual ExpandResult expand(const std::filesystem::path& compressed,
                                const std::filesystem::path& destination) = 0;
};

// The layer's expand program run as a child process, with the two paths as its only arguments
// (it takes no options, so no name can be read as one), no shell and no input. Its exit status
// names the problem. It goes through the layer's child runner (platform/process/ChildProgram.h):
// the event loop runs while it works, and a run past the timeout on the layer's clock is killed.
class ExpandProgram final : public ExpandCommand {
public:
    explicit ExpandProgram(QString program, int timeoutMs = 120000);
    ExpandResult expand(const std::filesystem::path& compressed,
                        const std::filesystem::path& destination) override;

private:
    QString program_;
    int timeoutMs_;
};

// The expand command in force: by default the expand program beside this program (never the one
// on PATH, which is another tool). Tests install their own; nullptr restores the default.
ExpandCommand& expandCommand();
void installExpandCommand(ExpandCommand* command);

}  // namespace platform
