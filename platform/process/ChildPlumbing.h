// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/base/Failure.h"
#include "platform/base/Posix.h"

#include <string>
#include <sys/types.h>
#include <vector>

// What the two ways of running a child (runChild(), ServingChild) share: the channels to a child,
// its argument lists, and its end.
namespace platform::plumbing {

// How often a wait polls at least: once a frame.
constexpr int kFrameMs = 16;

// The child's input is a socket, so that writing to a child that has quit fails with EPIPE
// (MSG_NOSIGNAL) instead of raising SIGPIPE in the whole program.
enum class Channel { Pipe, Socket };

struct Ends {
    FileDescriptor read, write;
};

Ends makeChannel(Channel channel);

// argv or envp for execve: pointers into `texts`, then nullptr.
std::vector<char*> pointersTo(const std::vector<std::string>& texts);

// The program as execve takes it: a name without a slash is looked up on PATH, as a shell would.
std::string programPath(const std::string& program);

// Failure 53 naming the program, with the reason it could not be started.
Failure cannotStart(const std::string& program, int error);

// Lets the child's end be polled along with its pipes.
FileDescriptor watchProcess(pid_t pid);

// The child's exit status once it has ended, -1 for one ended by a signal; -2 while it still runs
// (with WNOHANG).
int reap(pid_t child, int options = 0);

}  // namespace platform::plumbing
