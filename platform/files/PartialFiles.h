// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

// Named temporary files of the writer ("partial files"): ".<target>.partial-<pid>-<random>" in the
// target's folder. A registered one is removed when SIGTERM, SIGHUP or SIGINT ends the process;
// one whose process is gone (SIGKILL, a crash, a power cut) is stale and removed by the next write
// into its folder.
namespace platform::files {

// A fresh name for a partial file of `target`, in the target's folder.
std::filesystem::path partialFileName(const std::filesystem::path& target);

// Registration for removal on the three signals; at most a few are registered at any time.
class RegisteredPartialFile {
public:
    explicit RegisteredPartialFile(const std::filesystem::path& file);
    ~RegisteredPartialFile();
    RegisteredPartialFile(const RegisteredPartialFile&) = delete;
    RegisteredPartialFile& operator=(const RegisteredPartialFile&) = delete;

private:
    int slot_;
};

// Removes the stale partial files in `folder`, of any target; ignores what it cannot remove.
void removeStalePartialFiles(const std::filesystem::path& folder);

}  // namespace platform::files
