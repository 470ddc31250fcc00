// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/process/ChildProgram.h"

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>

namespace platform {

// How a serving child is wired to the layer.
struct Serving {
    // Its standard input and output are one socket whose other end is the layer's (talk()), for a
    // program that speaks a protocol there (QEMU's QMP); else its input is empty and its output
    // is kept with its messages.
    bool talks = false;
    // What it gets when the thread that started it ends.
    int endSignal = SIGTERM;
};

// A helper that keeps running while the layer works with it (qemu-storage-daemon, QEMU): it gets
// its end signal when the thread that started it ends, so that a killed program leaves none
// behind. What it writes to its standard error is kept for its failure message.
class ServingChild {
public:
    // Throws Failure 53 naming the program when it cannot be started.
    explicit ServingChild(const ChildRequest& request, Serving serving = {});
    ~ServingChild();  // stop()
    ServingChild(const ServingChild&) = delete;
    ServingChild& operator=(const ServingChild&) = delete;

    enum class Wait { Ready, Ended, TimedOut };
    // Waits, turning the waiting, until `ready` holds, the child ends or the time limit runs out.
    Wait waitUntil(const std::function<bool()>& ready);
    // SIGTERM, then SIGKILL when it has not ended within its time limit; the exit status.
    int stop();
    // Waits up to `wait` for its end without turning the waiting, for an end that must not run
    // other events (a destructor's); whether it ended.
    bool endsWithin(std::chrono::milliseconds wait);
    // Collects it if it has ended, without waiting; whether it has.
    bool ended();
    void signal(int number) const;
    bool running() const noexcept { return pid_ > 0; }
    int pid() const noexcept { return pid_; }                // -1 once it has ended
    int exitStatus() const noexcept { return exitStatus_; }  // once ended; -1 for a signal
    // Turns readable when it ends, for an event loop to watch; then ended() collects it.
    int endNotice() const noexcept;
    // The layer's end of its standard input and output when it talks, else -1.
    int talk() const noexcept;
    // What it wrote to its standard error, and to its output unless it talks.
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
