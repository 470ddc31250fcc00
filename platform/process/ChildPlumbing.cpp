// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/process/ChildPlumbing.h"

#include "platform/base/ProgramSearch.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::plumbing {

// Holds what starting, watching and collecting a child have in common. Both ends of a channel
// close on exec, so a child keeps only the ends duplicated onto its standard descriptors.
// watchProcess() gives a descriptor that polls readable once the child has ended, yet only reap()
// collects it and frees its number for reuse.
Ends makeChannel(Channel channel) {
    int ends[2];
    const int made = channel == Channel::Pipe ? ::pipe2(ends, O_CLOEXEC)
                                              : ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
    if (made != 0) throw Failure::fromErrno(errno, "pipe");
    return {FileDescriptor(ends[0]), FileDescriptor(ends[1])};
}

std::vector<char*> pointersTo(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    // The pointers borrow from `texts`, which must outlive them and stay unchanged until the exec.
    for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

std::string programPath(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    return findOnPath(program).value_or(program);
}

Failure cannotStart(const std::string& program, int error) {
    return Failure(FailureCode::FileNotFound, program, std::strerror(error));
}

FileDescriptor watchProcess(pid_t pid) {
    return FileDescriptor(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
}

int reap(pid_t child, int options) {
    int status = 0;
    const pid_t done = retryInterrupted([&] { return ::waitpid(child, &status, options); });
    if (done == 0) return -2;  // still running
    // Exit code 3 gives 3; death by a signal and a failed waitpid both give -1.
    return done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace platform::plumbing
