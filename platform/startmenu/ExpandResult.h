#pragma once

#include <string>

// What became of one run of the expand command (standard library only, so that the installer's
// own logic can report it without Qt).
namespace platform {

enum class ExpandProblem {
    None,
    CompressedFileMissing,     // the compressed file is not on the medium
    CompressedFileDamaged,     // it is there but is no whole SZDD file
    DestinationFolderMissing,  // the destination's folder does not exist
    DestinationRefused,        // the destination cannot be written
    DiskFull,
    ProgramMissing,            // the expand program itself could not be started
    Failed,                    // anything else; detail says what
};

struct ExpandResult {
    ExpandProblem problem = ExpandProblem::None;
    std::string detail;  // expand's own words, when it gave any

    bool expanded() const { return problem == ExpandProblem::None; }
};

}  // namespace platform
