// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

// The one way the layer runs a helper program that it waits for (mtools, qemu-storage-daemon,
// fusermount3, expand): found on PATH or by its path, started with an argument list (never
// through a shell) and the environment given here alone, stopped when its time limit runs out.
// While it runs, the waiting in force gets a turn at least once a frame, so that a program with
// windows keeps its event loop going (ChildWaiting).
namespace platform {

struct ChildResult {
    int exitStatus = -1;  // -1 when the child was ended by a signal
    std::vector<std::uint8_t> output;
    std::string errors;
    bool timedOut = false;  // it ran past its time limit and was killed
    bool succeeded() const noexcept { return exitStatus == 0 && !timedOut; }
};

inline constexpr std::chrono::milliseconds kChildTimeLimit{60000};

struct ChildRequest {
    std::vector<std::string> arguments;    // arguments[0] is the program
    std::vector<std::string> environment;  // "NAME=value", the child's whole environment
    std::span<const std::uint8_t> input;   // its standard input, then end of file
    std::chrono::milliseconds timeLimit = kChildTimeLimit;
};

// How the layer waits for its children. The default only sleeps; a program with windows installs
// one that turns its event loop and runs the limits on its own clock.
class ChildWaiting {
public:
    virtual ~ChildWaiting() = default;
    // Called at least once a frame while a child runs.
    virtual void idle() = 0;
    // A time limit that starts now; the function tells whether it has run out.
    virtual std::function<bool()> startLimit(std::chrono::milliseconds limit) = 0;
};

// The waiting in force; nullptr restores the default.
void installChildWaiting(ChildWaiting* waiting);
// The waiting in force, for the layer's other waits on outside programs (a FIFO's other end).
ChildWaiting& childWaiting();

// The reason a timed-out step fails with: "<program> did not finish within N seconds and was
// stopped".
std::string timeLimitText(const ChildRequest& request);

// Runs the child to its end. Throws Failure 53 (file not found) naming the program when it
// cannot be started.
ChildResult runChild(const ChildRequest& request);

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
