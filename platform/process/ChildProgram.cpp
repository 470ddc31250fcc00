// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/process/ChildProgram.h"

#include "platform/base/Failure.h"
#include "platform/process/ChildPlumbing.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

using namespace plumbing;

// Runs a child to its end, feeding its input and gathering both outputs in one poll loop.
// runChild() makes the channels, spawns the child on its ends of them and hands the layer's ends
// to Exchange, whose run() reads, writes, reaps and gives the waiting its turn in each round. An
// exit status of -2 in the shared result means the child is not reaped yet, and run() checks it
// before it kills.
class Exchange {
public:
    Exchange(pid_t child, Ends& input, Ends& output, Ends& errors, std::span<const std::uint8_t> bytes)
        : child_(child),
          process_(watchProcess(child)),
          input_(std::move(input.write)),
          output_(std::move(output.read)),
          errors_(std::move(errors.read)),
          bytes_(bytes) {
        if (bytes_.empty()) input_.close();
    }

    // Writes the input and reads both outputs together, so that no pipe fills while we wait on
    // another one; the waiting gets its turn between polls.
    void run(const std::function<bool()>& limitPassed, ChildResult& result) {
        // Neither sign of the end is enough alone: a child can close its outputs and run on, and a
        // grandchild can hold them open after the child has ended.
        while (output_.get() >= 0 || errors_.get() >= 0 || result.exitStatus == -2) {
            pollOnce();
            if (outReady_)
                readInto(output_, [&](const char* at, std::size_t n) {
                    result.output.insert(result.output.end(), at, at + n);
                });
            if (errReady_)
                readInto(errors_, [&](const char* at, std::size_t n) { result.errors.append(at, n); });
            if (inReady_) sendSome();
            if (result.exitStatus == -2) result.exitStatus = reap(child_, WNOHANG);
            childWaiting().idle();
            if (result.timedOut && result.exitStatus != -2) break;  // what it left behind holds the pipes
            if (!result.timedOut && limitPassed()) {
                result.timedOut = true;
                // A reaped child's number may already be another process's.
                if (result.exitStatus == -2) ::kill(child_, SIGKILL);
            }
        }
    }

private:
    void pollOnce() {
        // A closed descriptor is negative here, and poll() skips negative ones with no events, so
        // finished channels need no case of their own.
        pollfd watched[4] = {{output_.get(), POLLIN, 0},
                             {errors_.get(), POLLIN, 0},
                             {input_.get(), POLLOUT, 0},
                             {process_.get(), POLLIN, 0}};
        // An interrupted poll leaves the zeros above in place, so that round moves no data but
        // still reaps and checks the limit.
        if (::poll(watched, 4, kFrameMs) < 0 && errno != EINTR) throw Failure::fromErrno(errno, "poll");
        // Any event counts, not just POLLIN: a pipe whose writers are gone may report only
        // POLLHUP, and the read must then run to find the end of file.
        outReady_ = watched[0].revents != 0;
        errReady_ = watched[1].revents != 0;
        inReady_ = watched[2].revents != 0;
    }

    template <typename Append>
    void readInto(FileDescriptor& from, Append append) {
        const ssize_t got = ::read(from.get(), buffer_, sizeof buffer_);
        if (got > 0) append(buffer_, static_cast<std::size_t>(got));
        // A hard error closes the channel like an end of file, or the loop would wait on it
        // without end.
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) from.close();
    }

    void sendSome() {
        // Takes only what fits, since a blocking send could deadlock with a child that is itself
        // blocked on a full output pipe. Of 100000 bytes, a send that takes 40000 leaves 60000 to
        // offer in a later round.
        const ssize_t written = ::send(input_.get(), bytes_.data() + sent_, bytes_.size() - sent_,
                                       MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written > 0) sent_ += static_cast<std::size_t>(written);
        if (written < 0 && errno != EINTR && errno != EAGAIN) sent_ = bytes_.size();  // it quit
        // This close is what gives the child its end of file.
        if (sent_ == bytes_.size()) input_.close();
    }

    pid_t child_;
    FileDescriptor process_, input_, output_, errors_;
    std::span<const std::uint8_t> bytes_;
    std::size_t sent_ = 0;
    bool outReady_ = false, errReady_ = false, inReady_ = false;
    char buffer_[1 << 16];
};

class SpawnActions {
public:
    SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    void duplicate(int from, int to) { ::posix_spawn_file_actions_adddup2(&actions_, from, to); }
    const posix_spawn_file_actions_t* get() const noexcept { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

}  // namespace

std::string timeLimitText(const ChildRequest& request) {
    // Rounds up to whole seconds: 1500 ms gives 2499 / 1000 = 2, and 60000 ms stays 60.
    const auto seconds = (request.timeLimit.count() + 999) / 1000;
    return std::filesystem::path(request.arguments.front()).filename().string() +
           " did not finish within " + std::to_string(seconds) + " seconds and was stopped";
}

ChildResult runChild(const ChildRequest& request) {
    Ends input = makeChannel(Channel::Socket), output = makeChannel(Channel::Pipe),
         errors = makeChannel(Channel::Pipe);
    SpawnActions actions;
    // The duplicates lose the close-on-exec flag, so they survive into the program while the
    // originals close.
    actions.duplicate(input.read.get(), STDIN_FILENO);
    actions.duplicate(output.write.get(), STDOUT_FILENO);
    actions.duplicate(errors.write.get(), STDERR_FILENO);
    std::vector<char*> argv = pointersTo(request.arguments);
    std::vector<char*> envp = pointersTo(request.environment);
    pid_t child = -1;
    const int error = ::posix_spawnp(&child, argv[0], actions.get(), nullptr, argv.data(), envp.data());
    if (error != 0) throw cannotStart(request.arguments.front(), error);
    // While the layer still held a write end of the outputs, reading them would never reach end of
    // file.
    input.read.close();
    output.write.close();
    errors.write.close();
    ChildResult result;
    // Marks the child as not yet reaped; with the default of -1, run() would never collect it.
    result.exitStatus = -2;
    try {
        Exchange(child, input, output, errors, request.input)
            .run(childWaiting().startLimit(request.timeLimit), result);
    } catch (...) {
        ::kill(child, SIGKILL);
        reap(child);
        throw;
    }
    if (result.exitStatus == -2) result.exitStatus = reap(child);
    return result;
}

}  // namespace platform
