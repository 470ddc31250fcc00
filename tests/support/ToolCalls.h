// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// While it lives, the named programs are found first on PATH as stand-ins that write each call's
// arguments, a line a call, to one log and then run the real program in their place. The programs
// must be on PATH.
class ToolCalls {
public:
    ToolCalls(const std::filesystem::path& folder, const std::vector<std::string>& programs);
    ~ToolCalls();  // PATH as it was
    ToolCalls(const ToolCalls&) = delete;
    ToolCalls& operator=(const ToolCalls&) = delete;

    // The calls so far whose arguments begin with these words: {"qemu-img", "info"}.
    int count(const std::vector<std::string>& words) const;
    void clear() const;

private:
    std::filesystem::path log_;
    std::string path_;
};
