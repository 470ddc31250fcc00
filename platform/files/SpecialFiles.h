// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

// The files that the layer opens may be FIFOs or devices, which it reads and writes as a
// shell's redirection does; opening one never blocks the program, though. A FIFO without a
// program at its other end is waited for within the layer's time limit (kChildTimeLimit), the
// waiting in force (ChildWaiting) getting its turns meanwhile, and then refused.
namespace platform::files {

// open(2) with `flags` (O_RDONLY, O_WRONLY or O_RDWR, O_CREAT...; mode 0666 less the umask): a
// FIFO or a device is opened non-blocking, and its descriptor blocks again once it is open.
// Throws Failure 75 naming userPath for a FIFO that no program opened at its other end in time
// and for a socket; what the failed open means otherwise (FileFailures.h).
int openWithoutBlocking(const std::filesystem::path& file, int flags, const std::string& userPath);

}  // namespace platform::files
