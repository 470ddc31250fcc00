// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/image/DiskImage.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Where AtomicFile's new content waits until commit(), and how commit() puts it in place: one
// strategy for each kind of target. stageHostFile() chooses among those for host files.
namespace platform::files {

class RegisteredPartialFile;

// Whether a content may be staged in an unnamed file (O_TMPFILE). On by default; tests turn it
// off to take the path of file systems that have no unnamed files.
void allowUnnamedStaging(bool allowed);

// A new program is executable (less the umask), new data is not. A replaced file keeps its
// mode; a replaced program gains the execute bits that go with its read bits.
enum class FileKind { Data, Program };

// What a folder that takes no new file means: the write fails, or (for a writer whose steps
// overwrite the target) a writable regular target is rewritten in place.
enum class ClosedFolderRule { Fail, RewriteInPlace };

// A host file that is written, and the path that the user gave for it (named in failures).
struct HostTarget {
    std::filesystem::path file;
    std::string userPath;
};

class WriterStaging {
public:
    virtual ~WriterStaging();
    WriterStaging(const WriterStaging&) = delete;
    WriterStaging& operator=(const WriterStaging&) = delete;

    // The descriptor that the new content is written to.
    int fd() const noexcept { return fd_; }
    // Flushes the content and puts it in place; the descriptor is closed then.
    virtual void commit(FileKind kind) = 0;

protected:
    explicit WriterStaging(int fd) : fd_(fd) {}
    // A file in memory, for a content that is put in place by copying it.
    static int memoryFile(const std::string& userPath);
    void closeCommitted();

    int fd_;
};

// An existing target that is not a regular file (a FIFO, a device) is written into: replacing
// it would leave its reader without the content. Otherwise an unnamed file, where the file
// system has none a partial file, and in a folder that takes no new file what the rule says.
std::unique_ptr<WriterStaging> stageHostFile(const HostTarget& target, ClosedFolderRule rule);

// A file without a name in the target's folder: it takes the target's name when there is none
// yet; otherwise a partial file's name for the moment until it is renamed over the target.
class UnnamedStaging final : public WriterStaging {
public:
    UnnamedStaging(int fd, HostTarget target);
    void commit(FileKind kind) override;

private:
    HostTarget target_;
};

// A partial file (PartialFiles.h), renamed over the target on commit() and removed when dropped.
class PartialFileStaging final : public WriterStaging {
public:
    PartialFileStaging(int fd, HostTarget target, std::filesystem::path partial,
                       std::unique_ptr<RegisteredPartialFile> registration);
    ~PartialFileStaging() override;
    void commit(FileKind kind) override;

private:
    HostTarget target_;
    std::filesystem::path partial_;
    std::unique_ptr<RegisteredPartialFile> registration_;
};

// The content waits in memory and is written into the target itself on commit(): a regular
// file is then cut to the new length and flushed (a kill during the rewrite leaves it
// part-written); a FIFO or a device just takes the content.
class InPlaceStaging final : public WriterStaging {
public:
    explicit InPlaceStaging(HostTarget target);
    void commit(FileKind kind) override;

private:
    HostTarget target_;
};

// A file on a disk image's volume: the content waits in memory; commit() locks the image and
// puts it in under a temporary name that is then renamed over the file (ImageVolume.h). A FAT
// volume knows no modes: the kind of file does not matter there.
class VolumeStaging final : public WriterStaging {
public:
    VolumeStaging(disk::VolumeLocation volume, std::vector<std::string> file, std::string userPath);
    void commit(FileKind kind) override;

private:
    disk::VolumeLocation volume_;
    std::vector<std::string> file_;
    std::string userPath_;
};

}  // namespace platform::files
