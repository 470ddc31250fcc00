// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/Processes.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

// Reads a process id out of a folder's name and asks the kernel whether that process exists.
std::optional<pid_t> processOfFolder(const fs::path& folder, std::string_view prefix, char separator) {
    const std::string name = folder.filename().string();
    if (!name.starts_with(prefix)) return std::nullopt;
    const std::size_t end = name.find_first_not_of("0123456789", prefix.size());
    // At least one and at most nine digits, so the number fits pid_t: with prefix "run-" and
    // separator '-', "run-123-x" gives end 7 and process 123.
    if (end == prefix.size() || end == std::string::npos || name[end] != separator ||
        end - prefix.size() > 9)
        return std::nullopt;
    return pid_t(std::stol(name.substr(prefix.size(), end - prefix.size())));
}

// A process that another user runs cannot be signalled, but it runs.
bool processRuns(pid_t process) {
    // Signal 0 delivers nothing; it only checks that the process could be signalled.
    return process == ::getpid() || ::kill(process, 0) == 0 || errno == EPERM;
}

}  // namespace platform
