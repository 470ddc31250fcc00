// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/process/ChildWaiting.h"

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The one way the layer runs a helper program that it waits for (mtools, qemu-storage-daemon,
// fusermount3, expand): found on PATH or by its path, started with an argument list (never
// through a shell) and the environment given here alone, stopped when its time limit runs out.
// While it runs, the waiting in force gets a turn at least once a frame (ChildWaiting.h). One that
// keeps running while the layer works with it is a ServingChild (ServingChild.h).
namespace platform {

struct ChildResult {
    int exitStatus = -1;  // -1 when the child was ended by a signal
    std::vector<std::uint8_t> output;
    std::string errors;
    bool timedOut = false;  // it ran past its time limit and was killed
    bool succeeded() const noexcept { return exitStatus == 0 && !timedOut; }
};

struct ChildRequest {
    std::vector<std::string> arguments;    // arguments[0] is the program
    std::vector<std::string> environment;  // "NAME=value", the child's whole environment
    std::span<const std::uint8_t> input;   // its standard input, then end of file
    std::chrono::milliseconds timeLimit = kChildTimeLimit;
};

// The reason a timed-out step fails with: "<program> did not finish within N seconds and was
// stopped".
std::string timeLimitText(const ChildRequest& request);

// Runs the child to its end. Throws Failure 53 (file not found) naming the program when it
// cannot be started.
ChildResult runChild(const ChildRequest& request);

}  // namespace platform
