// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToolCalls.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Puts scripts in front of PATH that log a call and then exec the real program. The constructor
// finds each program in the PATH it saved, not the changed one, so that a script's exec reaches
// the real file and not itself. The destructor restores that PATH; count and clear work on the log
// the scripts append to.
fs::path onPath(const std::string& program, const std::string& path) {
    std::stringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        fs::path candidate = fs::path(folder) / program;
        std::error_code error;
        if (!folder.empty() && fs::is_regular_file(candidate, error)) return candidate;
    }
    throw std::runtime_error(program + " is not on PATH");
}

}  // namespace

ToolCalls::ToolCalls(const fs::path& folder, const std::vector<std::string>& programs)
    : log_(folder / "calls.log"), path_(std::getenv("PATH")) {
    fs::create_directories(folder);
    for (const std::string& program : programs) {
        const fs::path standIn = folder / program;
        std::ofstream(standIn) << "#!/bin/sh\necho \"" << program << " $*\" >> '" << log_.string()
                               << "'\nexec '" << onPath(program, path_).string() << "' \"$@\"\n";
        fs::permissions(standIn, fs::perms::owner_all);
    }
    ::setenv("PATH", (folder.string() + ":" + path_).c_str(), 1);
}

ToolCalls::~ToolCalls() { ::setenv("PATH", path_.c_str(), 1); }

// Words and line both end in a space, so the last word must match whole: "qemu-img info " counts
// "qemu-img info a.img" but not "qemu-img information". Without a log file the count is 0.
int ToolCalls::count(const std::vector<std::string>& words) const {
    std::string prefix;
    for (const std::string& word : words) prefix += word + " ";
    std::ifstream log(log_);
    int calls = 0;
    for (std::string line; std::getline(log, line);)
        if ((line + " ").starts_with(prefix)) ++calls;
    return calls;
}

void ToolCalls::clear() const { std::ofstream(log_, std::ios::trunc).close(); }
