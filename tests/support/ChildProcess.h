#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <sys/resource.h>
#include <vector>

// Runs a program as a child process with an argument list (no shell) and waits for it. A
// program named without a folder is looked up on PATH.

struct ChildRun {
    ChildRun(std::filesystem::path programPath = {}, std::vector<std::string> programArguments = {})
        : program(std::move(programPath)), arguments(std::move(programArguments)) {}

    std::filesystem::path program;
    std::vector<std::string> arguments;
    std::filesystem::path workingFolder;   // empty: the caller's
    std::filesystem::path standardInput;   // empty: /dev/null
    std::filesystem::path standardOutput;  // empty: /dev/null
    bool outputWithErrors = false;         // standard output joins errorOutput instead
    std::optional<rlim_t> fileSizeLimit;   // RLIMIT_FSIZE, so that writing beyond it fails (EFBIG)
};

struct ChildResult {
    int exitCode = -1;  // -1 when the child did not exit normally
    std::string errorOutput;
};

ChildResult runChild(const ChildRun& run);
