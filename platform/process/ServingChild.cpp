// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/process/ServingChild.h"

#include "platform/base/Failure.h"
#include "platform/process/ChildPlumbing.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace platform {

using namespace plumbing;

// Starts a helper with fork and execve, keeps it beside the layer and ends it on request. The
// constructor returns only once the exec has succeeded, and otherwise throws with the error. From
// then on pid_ is the state the methods share: positive until ended() or stop() has reaped the
// child, then -1 with exitStatus_ filled in. Signals go out only while it is positive, because an
// unreaped child still owns its number.
struct ServingChild::Process {
    FileDescriptor messages;  // a memory file that takes what it writes, so that no pipe fills
    FileDescriptor ended;     // its pidfd
    FileDescriptor talk;      // the layer's end of its standard input and output, when it talks
};

// The signal is set before the parent is compared; in the other order, a parent dying between the
// two steps would go unnoticed.
void endWithParent(pid_t parent, int signal) {
    ::prctl(PR_SET_PDEATHSIG, signal);
    if (::getppid() != parent) ::_exit(127);  // the parent died before the signal was set
}

ServingChild::ServingChild(const ChildRequest& request, Serving serving)
    : process_(std::make_unique<Process>()), request_(request) {
    process_->messages = FileDescriptor(::memfd_create("child-messages", MFD_CLOEXEC));
    if (process_->messages.get() < 0) throw Failure::fromErrno(errno, "memfd");
    // The path and both arrays are built before the fork, since allocating memory is not
    // async-signal-safe in the child.
    const std::string program = programPath(request.arguments.front());
    std::vector<char*> argv = pointersTo(request_.arguments);
    std::vector<char*> envp = pointersTo(request_.environment);
    Ends started = makeChannel(Channel::Pipe);  // carries execve's errno, closes on success
    Ends talk;
    if (serving.talks) talk = makeChannel(Channel::Socket);
    FileDescriptor nullInput(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int input = serving.talks ? talk.read.get() : nullInput.get();
    const int messages = process_->messages.get();
    // Without talk, output and errors share one open file and thus one offset, so neither
    // overwrites the other.
    const int output = serving.talks ? talk.read.get() : messages;
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls between fork and execve.
        endWithParent(parent, serving.endSignal);
        ::dup2(input, STDIN_FILENO);
        ::dup2(output, STDOUT_FILENO);
        ::dup2(messages, STDERR_FILENO);
        ::execve(program.c_str(), argv.data(), envp.data());
        // Saved first, as write() may change errno.
        const int error = errno;
        [[maybe_unused]] const ssize_t told = ::write(started.write.get(), &error, sizeof error);
        ::_exit(127);
    }
    // Saved before the closes below, which may change errno.
    const int forkError = errno;
    nullInput.close();
    talk.read.close();
    if (child < 0) throw cannotStart(request.arguments.front(), forkError);
    // With this copy left open, the read below would never see end of file after a successful
    // exec.
    started.write.close();
    int execError = 0;
    // Blocks until the exec is decided: a successful one closes the pipe and gives 0 bytes, a
    // failed one gives a whole int.
    const ssize_t got =
        retryInterrupted([&] { return ::read(started.read.get(), &execError, sizeof execError); });
    if (got == sizeof execError) {
        // The child exits by itself after reporting, so this wait is short and leaves no zombie.
        reap(child);
        throw cannotStart(request.arguments.front(), execError);
    }
    pid_ = child;
    process_->ended = watchProcess(child);
    process_->talk = std::move(talk.write);
}

ServingChild::~ServingChild() { stop(); }

ServingChild::Wait ServingChild::waitUntil(const std::function<bool()>& ready) {
    const std::function<bool()> limitPassed = childWaiting().startLimit(request_.timeLimit);
    for (;;) {
        // Asked before the end and the limit, so a condition that already holds wins over both.
        if (ready()) return Wait::Ready;
        if (!running()) return Wait::Ended;
        if (limitPassed()) return Wait::TimedOut;
        pollfd end{process_->ended.get(), POLLIN, 0};
        ::poll(&end, 1, 1);
        ended();
        childWaiting().idle();
    }
}

int ServingChild::stop() {
    // A child already collected is not signalled again, so the destructor may follow an explicit
    // stop().
    if (!running()) return exitStatus_;
    ::kill(pid_, SIGTERM);
    const std::function<bool()> limitPassed = childWaiting().startLimit(request_.timeLimit);
    bool killed = false;
    while ((exitStatus_ = reap(pid_, WNOHANG)) == -2) {
        // SIGKILL is sent once; the loop then goes on until the child is reaped.
        if (!killed && limitPassed()) killed = ::kill(pid_, SIGKILL) == 0;
        pollfd ended{process_->ended.get(), POLLIN, 0};
        ::poll(&ended, 1, kFrameMs);
        childWaiting().idle();
    }
    pid_ = -1;
    return exitStatus_;
}

bool ServingChild::endsWithin(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // Checked before the time, so even a wait of zero collects a child that has already ended.
    while (!ended()) {
        // Rounded up, so 0.4 ms left polls for 1 ms instead of giving up early. It is worked out
        // anew in each pass, so an interrupted poll does not lengthen the wait.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd end{process_->ended.get(), POLLIN, 0};
        ::poll(&end, 1, static_cast<int>(left.count()));
    }
    return true;
}

bool ServingChild::ended() {
    if (!running()) return true;
    const int status = reap(pid_, WNOHANG);
    if (status == -2) return false;
    exitStatus_ = status;
    pid_ = -1;
    return true;
}

void ServingChild::signal(int number) const {
    if (running()) ::kill(pid_, number);  // not yet collected, so the number is still its own
}

int ServingChild::endNotice() const noexcept { return process_->ended.get(); }

int ServingChild::talk() const noexcept { return process_->talk.get(); }

std::string ServingChild::messages() const {
    std::string text;
    char buffer[4096];
    ssize_t got;
    // pread() keeps its own position: the child shares this file's offset, and a plain read would
    // move the place where it writes next.
    for (off_t at = 0; (got = ::pread(process_->messages.get(), buffer, sizeof buffer, at)) > 0; at += got)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

}  // namespace platform
