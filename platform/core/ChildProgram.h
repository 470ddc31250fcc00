#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Runs a program found on PATH as a child process with an argument list (never through a
// shell) and waits for it, feeding its standard input and collecting what it writes.
namespace platform {

struct ChildResult {
    int exitStatus = -1;  // -1 when the child was ended by a signal
    std::vector<std::uint8_t> output;
    std::string errors;
    bool succeeded() const noexcept { return exitStatus == 0; }
};

struct ChildRequest {
    std::vector<std::string> arguments;    // arguments[0] is the program
    std::vector<std::string> environment;  // "NAME=value", the child's whole environment
    std::span<const std::uint8_t> input;   // its standard input, then end of file
};

// Throws Failure 53 (file not found) naming the program when it cannot be started.
ChildResult runChild(const ChildRequest& request);

}  // namespace platform
