// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include <sys/types.h>

// What a killed program left can be told and removed by the process named in it.
namespace platform {

// The process that made a folder named <prefix><process id><separator>..., if the name is such a
// one; and whether that process still runs.
std::optional<pid_t> processOfFolder(const std::filesystem::path& folder, std::string_view prefix,
                                     char separator);
bool processRuns(pid_t process);

}  // namespace platform
