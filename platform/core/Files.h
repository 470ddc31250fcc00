#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// File operations on DOS paths (resolved by DosPath.h), on folder drives and on drives that are
// disk images alike (ImageVolume.h). Every failure is thrown as a numbered platform::Failure
// naming the path that the user gave.
namespace platform {
struct DosLocation;
}

namespace platform::files {

class RegisteredPartialFile;
struct ImageTarget;

bool exists(std::string_view dosPath);
// FileLen: the length in bytes of an existing regular file.
std::uintmax_t length(std::string_view dosPath);
// Kill: deletes one file; a read-only one (see AtomicFile) is refused.
void remove(std::string_view dosPath);
// MkDir: creates one directory; its parent must exist and it must not.
void makeDirectory(std::string_view dosPath);
// FileCopy, made atomic: the target is replaced whole or not at all.
void copy(std::string_view sourceDosPath, std::string_view targetDosPath);

// The one writer of every file the programs write: a new content that replaces the target in
// one step. It is written to a file without a name (O_TMPFILE) in the target's folder, or, where
// the file system has none, to a temporary name that is removed on SIGTERM, SIGHUP and SIGINT and,
// after any other end of its writer, by the next write into that folder. commit() flushes it and
// puts it in place; dropped without commit() (a failure part-way) it leaves the old target whole.
//
// A target that the user may not write is left alone, as a read-only file is on Windows 95: for
// root, whom permission bits do not stop, a file without any write bit counts as read-only. A
// replaced file keeps its mode; a symlink stays, and the file that it names is replaced in its own
// folder. On a disk image the content waits in memory; commit() locks the image and puts it in
// under a temporary name that is then renamed over the target.
class AtomicFile {
public:
    // A folder that takes no new file fails the write as a read-only folder does, or, for a
    // writer whose steps overwrite the target (the logo transform), has a writable target
    // rewritten in place on commit(): a kill during that rewrite leaves it part-written.
    enum class ClosedFolder { Fail, RewriteInPlace };
    // A new program is executable (less the umask), new data is not. A replaced file keeps its
    // mode; a replaced program gains the execute bits that go with its read bits.
    enum class Kind { Data, Program };

    explicit AtomicFile(std::string_view targetDosPath, ClosedFolder closedFolder = ClosedFolder::Fail);
    // For host paths, taken as they stand (no drive letters, "\" is no separator, case counts).
    static AtomicFile atHostPath(const std::filesystem::path& target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(std::span<const std::uint8_t> bytes);
    // The descriptor that write() writes to, for a writer with a buffered stream of its own.
    int fd() const noexcept { return fd_; }
    void commit(Kind kind = Kind::Data);
    // The file that is replaced: a symlink's own target.
    const std::filesystem::path& target() const noexcept { return target_; }

private:
    enum class Staging { Unnamed, Named, InPlace, Image };
    AtomicFile(std::string userPath, DosLocation location, ClosedFolder closedFolder);
    void commitToImage();
    void refuseProtectedTarget() const;
    void openStaging(ClosedFolder closedFolder);
    int openPartialFile();
    void applyMode(Kind kind);
    void putInPlace();
    void rewriteInPlace(Kind kind);

    std::string userPath_;
    std::filesystem::path target_;
    std::filesystem::path temporary_;  // a partial file's name, while it has one
    std::unique_ptr<RegisteredPartialFile> registration_;
    std::unique_ptr<ImageTarget> image_;
    Staging staging_ = Staging::Unnamed;
    int fd_ = -1;
};

// copy() for host paths, taken as they stand.
void copyHostFile(const std::filesystem::path& source, const std::filesystem::path& target,
                  AtomicFile::Kind kind);

// Raw byte access at positions, as Open ... For Binary gives it. A file on a disk image is read
// whole when it is opened; it opens for reading only (Failure 75 otherwise): it is written whole,
// by AtomicFile.
class RawFile {
public:
    enum class Mode { Read, ReadWrite, ReadWriteCreate };
    RawFile(std::string_view dosPath, Mode mode);
    // A literal or std::string converts to both string_view and path: these say it is a DOS path.
    RawFile(const char* dosPath, Mode mode) : RawFile(std::string_view(dosPath), mode) {}
    RawFile(const std::string& dosPath, Mode mode) : RawFile(std::string_view(dosPath), mode) {}
    // For host paths the program made itself (temporary files).
    RawFile(const std::filesystem::path& hostPath, Mode mode);
    ~RawFile();
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    // Reads exactly bytes.size() bytes at offset; a short file is Failure 57 (device I/O error).
    void readAt(std::uint64_t offset, std::span<std::uint8_t> bytes);
    // Reads what is there, up to bytes.size(); returns the count.
    std::size_t readSomeAt(std::uint64_t offset, std::span<std::uint8_t> bytes);
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    std::uint64_t size();

private:
    void open(const std::filesystem::path& hostPath, Mode mode);
    void holdInMemory(std::span<const std::uint8_t> content);
    std::string userPath_;
    int fd_ = -1;
};

}  // namespace platform::files
