// SPDX-License-Identifier: GPL-3.0-or-later
#include "SzddExpand.h"

#include "platform/expand/ExpandProblem.h"

#include <exception>
#include <iostream>

// expand SOURCE DESTINATION: no options at all, so that any name, "-x" included, is a file name.
// The exit status says which problem stopped it (platform/expand/ExpandProblem.h).
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: expand SOURCE DESTINATION\n";
        return platform::kExpandUsageStatus;
    }
    try {
        expand::expandFile(argv[1], argv[2]);
        return platform::exitStatusOf(platform::ExpandProblem::None);
    } catch (const expand::ExpandFailure& failure) {
        std::cerr << "expand: " << failure.what() << '\n';
        return platform::exitStatusOf(failure.problem());
    } catch (const std::exception& failure) {
        std::cerr << "expand: " << failure.what() << '\n';
        return platform::exitStatusOf(platform::ExpandProblem::Failed);
    }
}
