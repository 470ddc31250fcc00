// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/ProgramSearch.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace platform {

// Tries the program's name in each non-empty entry of the search path, in order, and returns the
// first hit.
std::optional<std::filesystem::path> findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start < folders.size();) {
        // Without a further colon the end is the size: "/usr/bin:/bin" gives 0 to 8, then 9 to 13,
        // and start 14 ends the loop.
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path candidate =
            std::filesystem::path(folders.substr(start, end - start)) / program;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace platform
