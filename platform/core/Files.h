#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

// File operations on DOS paths (resolved by DosPath.h). Every failure is thrown as a numbered
// platform::Failure naming the path that the user gave.
namespace platform::files {

bool exists(std::string_view dosPath);
// FileLen: the length in bytes of an existing regular file.
std::uintmax_t length(std::string_view dosPath);
// Kill: deletes one file.
void remove(std::string_view dosPath);
// MkDir: creates one directory; its parent must exist and it must not.
void makeDirectory(std::string_view dosPath);
// FileCopy, made atomic: the target is replaced whole or not at all.
void copy(std::string_view sourceDosPath, std::string_view targetDosPath);

// A new content for a file that replaces it in one step: written to a temporary file in the
// target's folder, flushed and renamed over the target on commit(). Dropped without commit()
// (a failure part-way), the temporary file is removed and the old target stays whole.
class AtomicFile {
public:
    explicit AtomicFile(std::string_view targetDosPath);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(std::span<const std::uint8_t> bytes);
    void commit();
    const std::filesystem::path& target() const noexcept { return target_; }

private:
    std::string userPath_;
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
};

// Raw byte access at positions, as Open ... For Binary gives it.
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
    std::string userPath_;
    int fd_ = -1;
};

}  // namespace platform::files
