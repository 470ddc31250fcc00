// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/expand/ExpandProblem.h"

#include <stdexcept>
#include <string>

namespace expand {

// A failed expand: its message, and the problem whose exit status the program ends with.
class ExpandFailure : public std::runtime_error {
public:
    ExpandFailure(platform::ExpandProblem problem, const std::string& message)
        : std::runtime_error(message), problem_(problem) {}
    platform::ExpandProblem problem() const noexcept { return problem_; }

private:
    platform::ExpandProblem problem_;
};

// Expands the MS-DOS COMPRESS ("SZDD") file `source` into `destination`, both host paths taken
// as they stand. The destination is replaced whole or not at all, and is made executable when
// the expanded data is a program Linux can run (SZDD keeps no permissions, and the installer
// starts the program that it expands). Throws ExpandFailure, whose message names the file.
void expandFile(const std::string& source, const std::string& destination);

}  // namespace expand
