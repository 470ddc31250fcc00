// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string>

// The contract between the expand program and the programs that run it: every problem that
// expand meets ends it with an exit status of its own, so that its caller tells the problems
// apart by number and keeps expand's words as detail only. Standard library only, so that the
// installer's own logic can report a problem without Qt.
namespace platform {

enum class ExpandProblem {
    None,
    Failed,                    // anything else; detail says what
    CompressedFileMissing,     // the compressed file is not on the medium
    CompressedFileDamaged,     // it is there but is no SZDD file
    LengthMismatch,            // its data does not expand to the length that its header declares
    DestinationFolderMissing,  // the destination's folder does not exist
    DestinationNotAFolder,     // a file stands where the destination's folder should be
    DestinationRefused,        // the destination cannot be written
    DiskFull,
    // Met by the caller; expand never exits with these.
    ProgramMissing,  // the expand program itself could not be started
    TimedOut,        // expand ran past its time limit and was stopped
};

struct ExpandExit {
    ExpandProblem problem;
    int status;
};

// Exit status 2 is expand's usage message, which a caller passing two names never sees.
inline constexpr std::array<ExpandExit, 9> kExpandExits{{
    {ExpandProblem::None, 0},
    {ExpandProblem::Failed, 1},
    {ExpandProblem::CompressedFileMissing, 3},
    {ExpandProblem::CompressedFileDamaged, 4},
    {ExpandProblem::LengthMismatch, 5},
    {ExpandProblem::DestinationFolderMissing, 6},
    {ExpandProblem::DestinationNotAFolder, 7},
    {ExpandProblem::DestinationRefused, 8},
    {ExpandProblem::DiskFull, 9},
}};
inline constexpr int kExpandUsageStatus = 2;

// The status that expand exits with; a problem that only the caller meets counts as Failed.
constexpr int exitStatusOf(ExpandProblem problem) {
    for (const ExpandExit& exit : kExpandExits)
        if (exit.problem == problem) return exit.status;
    return exitStatusOf(ExpandProblem::Failed);
}

// What an exit status of expand means; a status outside the contract is a failure.
constexpr ExpandProblem problemOfExitStatus(int status) {
    for (const ExpandExit& exit : kExpandExits)
        if (exit.status == status) return exit.problem;
    return ExpandProblem::Failed;
}

struct ExpandResult {
    ExpandProblem problem = ExpandProblem::None;
    std::string detail;  // expand's own words, when it gave any

    bool expanded() const { return problem == ExpandProblem::None; }
};

}  // namespace platform
