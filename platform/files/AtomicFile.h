// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/files/WriterStaging.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform {
struct DosLocation;
}

namespace platform::files {

// The one writer of every file the programs write: a new content that replaces the target in
// one step. It is staged (WriterStaging.h) in a file without a name (O_TMPFILE) in the target's
// folder, or, where the file system has none, under a partial file's name that is removed on
// SIGTERM, SIGHUP and SIGINT and, after any other end of its writer, by the next write into that
// folder. commit() flushes it and puts it in place; dropped without commit() (a failure part-way)
// it leaves the old target whole. A FIFO or a device is written into on commit(), never replaced,
// and opened without blocking (SpecialFiles.h).
//
// A target that the user may not write is left alone, as a read-only file is on Windows 95: for
// root, whom permission bits do not stop, a file without any write bit counts as read-only. A
// replaced file keeps its mode; a symlink stays, and the file that it names is replaced in its own
// folder. On a disk image the content waits in memory until commit().
class AtomicFile {
public:
    using ClosedFolder = ClosedFolderRule;
    using Kind = FileKind;

    explicit AtomicFile(std::string_view targetDosPath, ClosedFolder closedFolder = ClosedFolder::Fail);
    // For host paths, taken as they stand (no drive letters, "\" is no separator, case counts).
    static AtomicFile atHostPath(const std::filesystem::path& target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(std::span<const std::uint8_t> bytes);
    // The descriptor that write() writes to, for a writer with a buffered stream of its own.
    int fd() const noexcept { return staging_->fd(); }
    void commit(Kind kind = Kind::Data);
    // The file that is replaced: a symlink's own target, or a disk image.
    const std::filesystem::path& target() const noexcept { return target_; }

private:
    AtomicFile(std::string userPath, DosLocation location, ClosedFolder closedFolder);
    void refuseProtectedTarget() const;

    std::string userPath_;
    std::filesystem::path target_;
    bool onVolume_ = false;
    std::unique_ptr<WriterStaging> staging_;
};

}  // namespace platform::files
