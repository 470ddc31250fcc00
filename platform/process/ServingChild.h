// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/process/ChildProgram.h"

#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>

namespace platform {

// A helper that keeps running while the layer works with it (qemu-storage-daemon): it gets
// SIGTERM when the thread that started it ends, so that a killed program leaves none behind.
// Its standard input is empty and what it writes is kept for its failure message.
class ServingChild {
public:
    // Throws Failure 53 naming the program when it cannot be started.
    explicit ServingChild(const ChildRequest& request);
    ~ServingChild();  // stop()
    ServingChild(const ServingChild&) = delete;
    ServingChild& operator=(const ServingChild&) = delete;

    enum class Wait { Ready, Ended, TimedOut };
    // Waits, turning the waiting, until `ready` holds, the child ends or the time limit runs out.
    Wait waitUntil(const std::function<bool()>& ready);
    // SIGTERM, then SIGKILL when it has not ended within its time limit; the exit status.
    int stop();
    bool running() const noexcept { return pid_ > 0; }
    int pid() const noexcept { return pid_; }  // -1 once it has ended
    // What it wrote to its standard output and error.
    std::string messages() const;

private:
    struct Process;
    std::unique_ptr<Process> process_;
    int pid_ = -1;
    int exitStatus_ = -1;
    ChildRequest request_;
};

// For a child between fork and exec (async-signal-safe): it gets `signal` when the thread that
// started it ends, and ends at once when `parent` has already gone.
void endWithParent(pid_t parent, int signal);
}  // namespace platform
