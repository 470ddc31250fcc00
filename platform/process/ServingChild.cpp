// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/process/ServingChild.h"

#include "platform/base/Failure.h"
#include "platform/process/ChildPlumbing.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace platform {

namespace {

using namespace plumbing;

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

struct ServingChild::Process {
    FileDescriptor messages;  // a memory file that takes both of its outputs, so that none fills
    FileDescriptor ended;     // its pidfd
};

void endWithParent(pid_t parent, int signal) {
    ::prctl(PR_SET_PDEATHSIG, signal);
    if (::getppid() != parent) ::_exit(127);  // the parent died before the signal was set
}

ServingChild::ServingChild(const ChildRequest& request)
    : process_(std::make_unique<Process>()), request_(request) {
    process_->messages = FileDescriptor(::memfd_create("child-messages", MFD_CLOEXEC));
    if (process_->messages.get() < 0) throw Failure::fromErrno(errno, "memfd");
    const std::string program = programPath(request.arguments.front());
    std::vector<char*> argv = pointersTo(request_.arguments);
    std::vector<char*> envp = pointersTo(request_.environment);
    Ends started = makeChannel(Channel::Pipe);  // carries execve's errno, closes on success
    FileDescriptor nullInput(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const pid_t parent = ::getpid();
    const int messages = process_->messages.get();
    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls between fork and execve.
        endWithParent(parent, SIGTERM);
        ::dup2(nullInput.get(), STDIN_FILENO);
        ::dup2(messages, STDOUT_FILENO);
        ::dup2(messages, STDERR_FILENO);
        ::execve(program.c_str(), argv.data(), envp.data());
        const int error = errno;
        [[maybe_unused]] const ssize_t told = ::write(started.write.get(), &error, sizeof error);
        ::_exit(127);
    }
    const int forkError = errno;
    nullInput.close();
    if (child < 0) throw cannotStart(request.arguments.front(), forkError);
    started.write.close();
    int execError = 0;
    const ssize_t got =
        retryInterrupted([&] { return ::read(started.read.get(), &execError, sizeof execError); });
    if (got == sizeof execError) {
        reap(child);
        throw cannotStart(request.arguments.front(), execError);
    }
    pid_ = child;
    process_->ended = watchProcess(child);
}

ServingChild::~ServingChild() { stop(); }

ServingChild::Wait ServingChild::waitUntil(const std::function<bool()>& ready) {
    const std::function<bool()> limitPassed = childWaiting().startLimit(request_.timeLimit);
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
        childWaiting().idle();
    }
}

int ServingChild::stop() {
    if (!running()) return exitStatus_;
    ::kill(pid_, SIGTERM);
    const std::function<bool()> limitPassed = childWaiting().startLimit(request_.timeLimit);
    bool killed = false;
    while ((exitStatus_ = reap(pid_, WNOHANG)) == -2) {
        if (!killed && limitPassed()) killed = ::kill(pid_, SIGKILL) == 0;
        pollfd ended{process_->ended.get(), POLLIN, 0};
        ::poll(&ended, 1, kFrameMs);
        childWaiting().idle();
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
