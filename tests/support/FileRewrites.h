// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

// Counts the times a file is replaced by renaming another onto it, as an atomic rewrite does, from
// the watch's start on. The file's folder must exist.
class FileRewrites {
public:
    explicit FileRewrites(const std::filesystem::path& file);
    ~FileRewrites();
    FileRewrites(const FileRewrites&) = delete;
    FileRewrites& operator=(const FileRewrites&) = delete;

    // The rewrites so far: the kernel queues each before the rename returns.
    int count();

private:
    std::filesystem::path name_;
    int inotify_;
    int count_ = 0;
};
