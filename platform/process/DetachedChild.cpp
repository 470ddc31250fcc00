// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/process/DetachedChild.h"

#include "platform/base/Posix.h"
#include "platform/process/ChildPlumbing.h"

#include <cerrno>
#include <unistd.h>

extern char** environ;

namespace platform {

using namespace plumbing;

namespace {

[[noreturn]] void tellAndExit(int descriptor, int error) {
    [[maybe_unused]] const ssize_t told = ::write(descriptor, &error, sizeof error);
    ::_exit(127);
}

}  // namespace

void startDetached(const std::vector<std::string>& arguments) {
    const std::string program = programPath(arguments.front());
    std::vector<char*> argv = pointersTo(arguments);
    Ends started = makeChannel(Channel::Pipe);  // carries the error, closes on success
    const pid_t middle = ::fork();
    if (middle == 0) {
        // Only async-signal-safe calls between fork and execve. The middle child ends at once,
        // so that the program is the init process's to collect, in a session of its own.
        ::setsid();
        const pid_t detached = ::fork();
        if (detached < 0) tellAndExit(started.write.get(), errno);
        if (detached > 0) ::_exit(0);
        ::execve(program.c_str(), argv.data(), environ);
        tellAndExit(started.write.get(), errno);
    }
    if (middle < 0) throw Failure(FailureCode::FileNotFound, arguments.front());
    started.write.close();
    reap(middle);
    int error = 0;
    const ssize_t got = retryInterrupted([&] { return ::read(started.read.get(), &error, sizeof error); });
    if (got == sizeof error) throw Failure(FailureCode::FileNotFound, arguments.front());
}

}  // namespace platform
