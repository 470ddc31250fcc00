// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// Where the shell would find `program` (a bare name) on PATH, or on /usr/bin:/bin when PATH is
// unset: the first executable file of that name.
std::optional<std::filesystem::path> findOnPath(const std::string& program);

}  // namespace platform
