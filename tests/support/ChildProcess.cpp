#include "ChildProcess.h"

#include <cerrno>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* orDevNull(const std::filesystem::path& path) {
    return path.empty() ? "/dev/null" : path.c_str();
}

// Between fork and exec only async-signal-safe calls.
[[noreturn]] void becomeChild(const ChildRun& run, std::vector<char*>& argv, int errorWriteEnd) {
    int input = ::open(orDevNull(run.standardInput), O_RDONLY | O_CLOEXEC);
    int output = run.outputWithErrors
                     ? errorWriteEnd
                     : ::open(orDevNull(run.standardOutput), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (input < 0 || output < 0 || ::dup2(input, 0) < 0 || ::dup2(output, 1) < 0 ||
        ::dup2(errorWriteEnd, 2) < 0) {
        ::_exit(126);
    }
    if (!run.workingFolder.empty() && ::chdir(run.workingFolder.c_str()) != 0) ::_exit(126);
    if (run.fileSizeLimit) {
        struct rlimit limit {*run.fileSizeLimit, *run.fileSizeLimit};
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
        const std::filesystem::path candidate = std::filesystem::path(folders.substr(0, colon)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        folders.remove_prefix(std::min(colon + 1, folders.size()));
    }
    return program;
}

}  // namespace

ChildResult runChild(const ChildRun& run) {
    std::string program = onPath(run.program).string();
    std::vector<std::string> arguments = run.arguments;
    std::vector<char*> argv{program.data()};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) becomeChild(run, argv, errorPipe[1]);
    ::close(errorPipe[1]);
    ChildResult result;
    result.errorOutput = readAll(errorPipe[0]);
    ::close(errorPipe[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}
