// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/process/ChildProgram.h"

#include "platform/base/Failure.h"

#include <cerrno>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

constexpr int kFrameMs = 16;

class SleepingWait final : public ChildWaiting {
public:
    void idle() override {}
    std::function<bool()> startLimit(std::chrono::milliseconds limit) override {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        return [deadline] { return std::chrono::steady_clock::now() >= deadline; };
    }
};

// Read by every thread that runs a child (the logo maker's worker too).
std::atomic<ChildWaiting*>& installedWaiting() {
    static std::atomic<ChildWaiting*> waiting{nullptr};
    return waiting;
}

ChildWaiting& waiting() {
    static SleepingWait sleeping;
    ChildWaiting* installed = installedWaiting().load();
    return installed ? *installed : sleeping;
}

class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { close(); }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        close();
        fd_ = std::exchange(other.fd_, -1);
        return *this;
    }
    int get() const noexcept { return fd_; }
    void close() noexcept {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    }

private:
    int fd_ = -1;
};

// The child's input is a socket, so that writing to a child that has quit fails with EPIPE
// (MSG_NOSIGNAL) instead of raising SIGPIPE in the whole program.
enum class Channel { Pipe, Socket };

struct Ends {
    Descriptor read, write;
};

Ends makeChannel(Channel channel) {
    int ends[2];
    const int made = channel == Channel::Pipe ? ::pipe2(ends, O_CLOEXEC)
                                              : ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
    if (made != 0) throw Failure::fromErrno(errno, "pipe");
    return {Descriptor(ends[0]), Descriptor(ends[1])};
}

std::vector<char*> pointersTo(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

Failure cannotStart(const ChildRequest& request, int error) {
    return Failure(FailureCode::FileNotFound, request.arguments.front(), std::strerror(error));
}

// Lets the child's end be polled along with its pipes.
Descriptor watchProcess(pid_t pid) {
    return Descriptor(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
}

int reap(pid_t child, int options = 0) {
    int status = 0;
    pid_t done;
    while ((done = ::waitpid(child, &status, options)) < 0 && errno == EINTR) {
    }
    if (done == 0) return -2;  // still running
    return done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
            waiting().idle();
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
        pollfd watched[4] = {{output_.get(), POLLIN, 0},
                             {errors_.get(), POLLIN, 0},
                             {input_.get(), POLLOUT, 0},
                             {process_.get(), POLLIN, 0}};
        if (::poll(watched, 4, kFrameMs) < 0 && errno != EINTR) throw Failure::fromErrno(errno, "poll");
        outReady_ = watched[0].revents != 0;
        errReady_ = watched[1].revents != 0;
        inReady_ = watched[2].revents != 0;
    }

    template <typename Append>
    void readInto(Descriptor& from, Append append) {
        const ssize_t got = ::read(from.get(), buffer_, sizeof buffer_);
        if (got > 0) append(buffer_, static_cast<std::size_t>(got));
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) from.close();
    }

    void sendSome() {
        const ssize_t written = ::send(input_.get(), bytes_.data() + sent_, bytes_.size() - sent_,
                                       MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written > 0) sent_ += static_cast<std::size_t>(written);
        if (written < 0 && errno != EINTR && errno != EAGAIN) sent_ = bytes_.size();  // it quit
        if (sent_ == bytes_.size()) input_.close();
    }

    pid_t child_;
    Descriptor process_, input_, output_, errors_;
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

// The program as execve takes it: a name without a slash is looked up on PATH, as a shell would.
std::string programPath(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path candidate =
            std::filesystem::path(folders.substr(start, end - start)) / program;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return program;
}

}  // namespace

void installChildWaiting(ChildWaiting* replacement) { installedWaiting().store(replacement); }

ChildWaiting& childWaiting() { return waiting(); }

std::string timeLimitText(const ChildRequest& request) {
    const auto seconds = (request.timeLimit.count() + 999) / 1000;
    return std::filesystem::path(request.arguments.front()).filename().string() +
           " did not finish within " + std::to_string(seconds) + " seconds and was stopped";
}

ChildResult runChild(const ChildRequest& request) {
    Ends input = makeChannel(Channel::Socket), output = makeChannel(Channel::Pipe),
         errors = makeChannel(Channel::Pipe);
    SpawnActions actions;
    actions.duplicate(input.read.get(), STDIN_FILENO);
    actions.duplicate(output.write.get(), STDOUT_FILENO);
    actions.duplicate(errors.write.get(), STDERR_FILENO);
    std::vector<char*> argv = pointersTo(request.arguments);
    std::vector<char*> envp = pointersTo(request.environment);
    pid_t child = -1;
    const int error = ::posix_spawnp(&child, argv[0], actions.get(), nullptr, argv.data(), envp.data());
    if (error != 0) throw cannotStart(request, error);
    input.read.close();
    output.write.close();
    errors.write.close();
    ChildResult result;
    result.exitStatus = -2;
    try {
        Exchange(child, input, output, errors, request.input)
            .run(waiting().startLimit(request.timeLimit), result);
    } catch (...) {
        ::kill(child, SIGKILL);
        reap(child);
        throw;
    }
    if (result.exitStatus == -2) result.exitStatus = reap(child);
    return result;
}

struct ServingChild::Process {
    Descriptor messages;  // a memory file that takes both of its outputs, so that none fills
    Descriptor ended;     // its pidfd
};

void endWithParent(pid_t parent, int signal) {
    ::prctl(PR_SET_PDEATHSIG, signal);
    if (::getppid() != parent) ::_exit(127);  // the parent died before the signal was set
}

ServingChild::ServingChild(const ChildRequest& request)
    : process_(std::make_unique<Process>()), request_(request) {
    process_->messages = Descriptor(::memfd_create("child-messages", MFD_CLOEXEC));
    if (process_->messages.get() < 0) throw Failure::fromErrno(errno, "memfd");
    const std::string program = programPath(request.arguments.front());
    std::vector<char*> argv = pointersTo(request_.arguments);
    std::vector<char*> envp = pointersTo(request_.environment);
    Ends started = makeChannel(Channel::Pipe);  // carries execve's errno, closes on success
    const int nullInput = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t parent = ::getpid();
    const int messages = process_->messages.get();
    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls between fork and execve.
        endWithParent(parent, SIGTERM);
        ::dup2(nullInput, STDIN_FILENO);
        ::dup2(messages, STDOUT_FILENO);
        ::dup2(messages, STDERR_FILENO);
        ::execve(program.c_str(), argv.data(), envp.data());
        const int error = errno;
        [[maybe_unused]] const ssize_t told = ::write(started.write.get(), &error, sizeof error);
        ::_exit(127);
    }
    const int forkError = errno;
    ::close(nullInput);
    if (child < 0) throw cannotStart(request, forkError);
    started.write.close();
    int execError = 0;
    ssize_t got;
    while ((got = ::read(started.read.get(), &execError, sizeof execError)) < 0 && errno == EINTR) {
    }
    if (got == sizeof execError) {
        reap(child);
        throw cannotStart(request, execError);
    }
    pid_ = child;
    process_->ended = watchProcess(child);
}

ServingChild::~ServingChild() { stop(); }

ServingChild::Wait ServingChild::waitUntil(const std::function<bool()>& ready) {
    const std::function<bool()> limitPassed = waiting().startLimit(request_.timeLimit);
    for (;;) {
        if (ready()) return Wait::Ready;
        if (!running()) return Wait::Ended;
        if (limitPassed()) return Wait::TimedOut;
        pollfd ended{process_->ended.get(), POLLIN, 0};
        ::poll(&ended, 1, 1);
        if (const int status = reap(pid_, WNOHANG); status != -2) {
            exitStatus_ = status;
            pid_ = -1;
        }
        waiting().idle();
    }
}

int ServingChild::stop() {
    if (!running()) return exitStatus_;
    ::kill(pid_, SIGTERM);
    const std::function<bool()> limitPassed = waiting().startLimit(request_.timeLimit);
    bool killed = false;
    while ((exitStatus_ = reap(pid_, WNOHANG)) == -2) {
        if (!killed && limitPassed()) killed = ::kill(pid_, SIGKILL) == 0;
        pollfd ended{process_->ended.get(), POLLIN, 0};
        ::poll(&ended, 1, kFrameMs);
        waiting().idle();
    }
    pid_ = -1;
    return exitStatus_;
}

std::string ServingChild::messages() const {
    std::string text;
    char buffer[4096];
    ssize_t got;
    for (off_t at = 0; (got = ::pread(process_->messages.get(), buffer, sizeof buffer, at)) > 0; at += got)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

}  // namespace platform
