// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"

#include <cerrno>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <string_view>
#include <sys/syscall.h>
#include <system_error>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts a program with fork and exec, collects what it writes to standard error through a pipe
// and turns its end into a ChildResult. All that allocates, such as the PATH search and the
// argument list, is done before the fork, because the child may then make only async-signal-safe
// calls. wait() reads the pipe to its end, reaps the child and sets pid_ to -1, which tells the
// destructor that nothing is left to kill.
const char* orDevNull(const std::filesystem::path& path) {
    return path.empty() ? "/dev/null" : path.c_str();
}

// Between fork and exec only async-signal-safe calls.
[[noreturn]] void becomeChild(const ChildRun& run, std::vector<char*>& argv, int errorWriteEnd) {
    int input = ::open(orDevNull(run.standardInput), O_RDONLY | O_CLOEXEC);
    // With outputWithErrors both streams share the pipe, so their texts arrive in the order
    // written.
    int output = run.outputWithErrors ? errorWriteEnd
                                      : ::open(orDevNull(run.standardOutput),
                                               O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // dup2 clears close-on-exec on the copies, so 0, 1 and 2 stay open in the program while the
    // descriptors they came from close.
    if (input < 0 || output < 0 || ::dup2(input, 0) < 0 || ::dup2(output, 1) < 0 ||
        ::dup2(errorWriteEnd, 2) < 0) {
        ::_exit(126);
    }
    // Comes after the opens, so relative input and output paths still refer to the caller's
    // folder.
    if (!run.workingFolder.empty() && ::chdir(run.workingFolder.c_str()) != 0) ::_exit(126);
    if (run.fileSizeLimit) {
        struct rlimit limit {
            *run.fileSizeLimit, *run.fileSizeLimit
        };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_IGN);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

std::string readAll(int fd) {
    std::string text;
    char chunk[4096];
    for (;;) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        // Zero means that no process holds the write end any more.
        if (got <= 0) return text;
        text.append(chunk, static_cast<std::size_t>(got));
    }
}

// Looked up before the fork, where the child may not allocate.
std::filesystem::path onPath(const std::filesystem::path& program) {
    if (program.has_parent_path()) return program;
    const char* path = std::getenv("PATH");
    for (std::string_view folders = path ? path : ""; !folders.empty();) {
        const std::size_t colon = std::min(folders.find(':'), folders.size());
        std::filesystem::path candidate = std::filesystem::path(folders.substr(0, colon)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        // For "/bin:/usr/bin" the colon is at 4, so five characters go and "/usr/bin" is left; the
        // last folder has no colon and leaves nothing.
        folders.remove_prefix(std::min(colon + 1, folders.size()));
    }
    return program;
}

}  // namespace

ChildProcess::ChildProcess(const ChildRun& run) {
    std::string program = onPath(run.program).string();
    // execv wants writable strings, so the constructor copies the arguments and keeps them alive
    // up to the fork.
    std::vector<std::string> arguments = run.arguments;
    std::vector<char*> argv{program.data()};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) becomeChild(run, argv, errorPipe[1]);
    ::close(errorPipe[1]);
    errorReadEnd_ = errorPipe[0];
}

// Ends and reaps the child without reading what it wrote: nothing here may throw.
ChildProcess::~ChildProcess() {
    if (pid_ < 0) return;
    signal(SIGKILL);
    ::close(errorReadEnd_);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
}

void ChildProcess::signal(int number) const { ::kill(pid_, number); }

bool ChildProcess::endsWithin(std::chrono::microseconds limit) const {
    // glibc 2.36 declares pidfd_open without C linkage.
    const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (ended < 0) throw std::system_error(errno, std::generic_category(), "pidfd_open");
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit);
    // 1,500,000 microseconds become 1 second and 500,000,000 nanoseconds, since the nanosecond
    // field must stay below one second.
    const timespec timeout{static_cast<time_t>(seconds.count()),
                           static_cast<long>(std::chrono::nanoseconds(limit - seconds).count())};
    pollfd exit{ended, POLLIN, 0};
    const int ready = ::ppoll(&exit, 1, &timeout, nullptr);
    ::close(ended);
    return ready > 0;
}

ChildResult ChildProcess::wait() {
    // waitpid(-1) would reap any child of the test.
    if (pid_ < 0) throw std::logic_error("the child was waited for already");
    ChildResult result;
    // Read before waiting: a child that fills the pipe would block and never end if nobody emptied
    // it.
    result.errorOutput = readAll(errorReadEnd_);
    ::close(errorReadEnd_);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

ChildResult runChild(const ChildRun& run) { return ChildProcess(run).wait(); }
