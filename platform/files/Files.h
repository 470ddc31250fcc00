// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/files/AtomicFile.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

// File operations on DOS paths (resolved by DosPath.h), on folder drives and on drives that are
// disk images alike (ImageVolume.h). Every failure is thrown as a numbered platform::Failure
// naming the path that the user gave.
namespace platform::files {

bool exists(std::string_view dosPath);
// FileLen: the length in bytes of an existing regular file.
std::uintmax_t length(std::string_view dosPath);
// Kill: deletes one file; a read-only one (see AtomicFile) is refused.
void remove(std::string_view dosPath);
// MkDir: creates one directory; its parent must exist and it must not.
void makeDirectory(std::string_view dosPath);
// FileCopy, made atomic: the target is replaced whole or not at all. A disk image that holds the
// target is exported once for the copy, writable, and the source is read through that too.
void copy(std::string_view sourceDosPath, std::string_view targetDosPath);
// Within an ExportSession (ExportRegistry.h): the session will write this path, so that the disk
// image of its drive is exported writable from its first read (ImageWriteLock::exportAhead()).
void willWrite(std::string_view dosPath);

// Whether both paths name one existing file, by whichever names: on a folder drive the same
// file of the host, on a disk image the same entry of its volume (its long or its 8.3 name, either
// case). A drive or a folder above either that is not there throws its Failure.
bool sameFile(std::string_view firstDosPath, std::string_view secondDosPath);

// Whether a host path is a regular file with the read-only attribute: without write permission,
// for root without any write bit. The writer leaves such a file as it is.
bool isReadOnlyFile(const std::filesystem::path& host);

// copy() for host paths, taken as they stand.
void copyHostFile(const std::filesystem::path& source, const std::filesystem::path& target,
                  AtomicFile::Kind kind);

// Raw byte access at positions, as Open ... For Binary gives it. A file on a disk image is read
// whole when it is opened; it opens for reading only (Failure 75 otherwise): it is written whole,
// by AtomicFile. A FIFO opened for reading is read whole too, once a program writes into it
// (SpecialFiles.h).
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
