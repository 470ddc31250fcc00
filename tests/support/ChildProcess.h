// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <sys/resource.h>
#include <sys/types.h>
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
    int signal = 0;     // the signal that ended the child, 0 when it exited
    std::string errorOutput;
};

// A child started without waiting for it, for tests that signal it midway. One not waited for
// is killed and reaped with the object.
class ChildProcess {
public:
    explicit ChildProcess(const ChildRun& run);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void signal(int number) const;
    // Whether the child ends within `limit`; it is still to be waited for.
    bool endsWithin(std::chrono::microseconds limit) const;
    ChildResult wait();

private:
    pid_t pid_ = -1;
    int errorReadEnd_ = -1;
};

ChildResult runChild(const ChildRun& run);
