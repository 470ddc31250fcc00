// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/Files.h"

#include "platform/files/DosPath.h"
#include "platform/base/Posix.h"
#include "platform/base/ReadOnly.h"
#include "platform/base/Failure.h"
#include "platform/files/FileFailures.h"
#include "platform/image/ExportRegistry.h"
#include "platform/image/ImageLock.h"
#include "platform/image/ImageVolume.h"
#include "platform/files/SpecialFiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace platform::files {

fs::path folderOf(const fs::path& host) {
    fs::path folder = host.parent_path();
    // A bare name such as "a.txt" has an empty parent, which stands for the current folder but
    // cannot be passed to a system call as such.
    return folder.empty() ? fs::path(".") : folder;
}

Failure failureFor(int error, const fs::path& host, const std::string& userPath) {
    std::error_code ignored;
    if (error == ENOENT && !fs::is_directory(folderOf(host), ignored))
        return Failure(FailureCode::PathNotFound, userPath);
    return Failure::fromErrno(error, userPath);
}

namespace {

// Reading the whole source before the commit keeps a copy onto itself intact.
void copyWhole(RawFile& source, AtomicFile& target, AtomicFile::Kind kind) {
    std::vector<std::uint8_t> buffer(std::size_t{1} << 16);
    for (std::uint64_t offset = 0;;) {
        // Reading by position keeps the loop independent of the descriptor's own offset. A short
        // block is written as it is, and a count of 0 marks the end; an empty source still
        // commits, giving an empty target.
        const std::size_t count = source.readSomeAt(offset, buffer);
        if (count == 0) break;
        target.write(std::span(buffer).first(count));
        offset += count;
    }
    target.commit(kind);
}

// The read-only attribute protects a file from deletion too.
void refuseReadOnly(const fs::path& host, const std::string& userPath) {
    // Needed because unlink() asks for write permission on the folder and not on the file, so the
    // system alone would let a read-only file go.
    if (isReadOnlyFile(host)) throw Failure(FailureCode::PermissionDenied, userPath, kReadOnlyFile);
}

// What a FIFO's writer sends, to its end: a FIFO has no positions to read at.
std::vector<std::uint8_t> readToEnd(int fifo, const std::string& userPath) {
    // Takes over the descriptor and closes it both at the end and on a read error, so the caller
    // must not use it again.
    std::vector<std::uint8_t> content;
    std::uint8_t buffer[1 << 16];
    for (;;) {
        const ssize_t count = retryInterrupted([&] { return ::read(fifo, buffer, sizeof buffer); });
        if (count <= 0) {
            // Saved before close(), which may overwrite errno.
            const int error = errno;
            ::close(fifo);
            if (count < 0) throw Failure::fromErrno(error, userPath);
            return content;
        }
        content.insert(content.end(), buffer, buffer + count);
    }
}

disk::ImageVolume volumeOf(const DosLocation& location, std::string_view dosPath) {
    // Requires a location with a volume; callers test location.volume first.
    return disk::ImageVolume(*location.volume, std::string(dosPath));
}

// The 8.3 names from the volume's root to the entry, which one entry of each folder bears alone:
// nothing when the entry is not there.
std::optional<std::vector<std::string>> shortNamesOf(const DosLocation& location,
                                                     std::string_view dosPath) {
    disk::ImageVolume volume = volumeOf(location, dosPath);
    std::vector<std::string> names;
    for (auto end = location.inVolume.begin(); end != location.inVolume.end();) {
        // Looks up a path that grows by one name each round: first {windows}, then {windows,
        // system}. The volume's root has no names, so it gives an empty list, which is not the
        // same as nothing.
        const std::optional<disk::Entry> entry = volume.find({location.inVolume.begin(), ++end});
        if (!entry) return std::nullopt;
        names.push_back(entry->shortName);
    }
    return names;
}

}  // namespace

bool isReadOnlyFile(const fs::path& host) {
    struct stat info {};
    // lstat() keeps a symlink from counting as read-only on account of its target, since deleting
    // the link leaves that file untouched.
    if (::lstat(host.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // readOnlyReason() can give other reasons for refusing a write; only the one for a read-only
    // file counts here.
    return readOnlyReason(host) == kReadOnlyFile;
}

bool exists(std::string_view dosPath) {
    try {
        const DosLocation location = locateDosPath(dosPath);
        if (location.volume) return volumeOf(location, dosPath).find(location.inVolume).has_value();
        std::error_code ignored;
        return fs::exists(location.host, ignored);
    } catch (const Failure& failure) {
        // Other failures, such as a bad file name or a drive whose link leads nowhere, go on to
        // the caller: they do not show that the file is absent.
        if (failure.code() != FailureCode::PathNotFound) throw;
        return false;  // a drive or a folder that is not there holds no files
    }
}

std::uintmax_t length(std::string_view dosPath) {
    const DosLocation location = locateDosPath(dosPath);
    if (location.volume) {
        const std::optional<disk::Entry> entry = volumeOf(location, dosPath).find(location.inVolume);
        if (!entry) throw Failure(FailureCode::FileNotFound, std::string(dosPath));
        if (entry->folder)
            throw Failure(FailureCode::PathFileAccess, std::string(dosPath), "not a regular file");
        return entry->size;
    }
    const fs::path& host = location.host;
    struct stat info {};
    // stat() follows symlinks, so the length is that of the file a link names. Folders, FIFOs and
    // devices are refused below because their size is no content length.
    if (::stat(host.c_str(), &info) != 0) throw failureFor(errno, host, std::string(dosPath));
    if (!S_ISREG(info.st_mode))
        throw Failure(FailureCode::PathFileAccess, std::string(dosPath), "not a regular file");
    return static_cast<std::uintmax_t>(info.st_size);
}

void remove(std::string_view dosPath) {
    disk::ExportSession exports;
    // Runs before the path is located, so the export ahead is done by the time the image's volume
    // is looked up and changed.
    willWrite(dosPath);
    const DosLocation location = locateDosPath(dosPath);
    if (location.volume) {
        volumeOf(location, dosPath).remove(location.inVolume);
        exports.close();
        return;
    }
    const fs::path& host = location.host;
    refuseReadOnly(host, std::string(dosPath));
    // Removes a symlink itself, not the file it names. A folder is refused by the system, and that
    // error reaches the user through failureFor().
    if (::unlink(host.c_str()) != 0) throw failureFor(errno, host, std::string(dosPath));
}

void makeDirectory(std::string_view dosPath) {
    const DosLocation location = locateDosPath(dosPath);
    if (location.volume) return volumeOf(location, dosPath).makeDirectory(location.inVolume);
    const fs::path& host = location.host;
    // The process's umask takes its bits off this mode. Only the last folder is made: if its
    // parent is missing, failureFor() turns ENOENT into "path not found".
    if (::mkdir(host.c_str(), 0777) != 0) throw failureFor(errno, host, std::string(dosPath));
}

void copy(std::string_view sourceDosPath, std::string_view targetDosPath) {
    disk::ExportSession exports;
    willWrite(targetDosPath);
    // The source is opened before the target is staged, so a source that cannot be opened ends the
    // copy with the target untouched.
    RawFile source(sourceDosPath, RawFile::Mode::Read);
    AtomicFile target(targetDosPath);
    copyWhole(source, target, AtomicFile::Kind::Data);
    // Reached only after the target's commit() has succeeded; a failure before that leaves by
    // exception and skips it.
    exports.close();
}

void willWrite(std::string_view dosPath) {
    if (const std::optional<fs::path> image = imageOfPath(dosPath))
        disk::ImageWriteLock::exportAhead(*image, std::string(dosPath));
}

bool sameFile(std::string_view firstDosPath, std::string_view secondDosPath) {
    const DosLocation first = locateDosPath(firstDosPath), second = locateDosPath(secondDosPath);
    // A host file and a file on an image are never the same here. For two host paths equivalent()
    // compares the files themselves, so links to one file match; an error, as when neither exists,
    // counts as different.
    if (!first.volume || !second.volume) {
        std::error_code ignored;
        return !first.volume && !second.volume && fs::equivalent(first.host, second.host, ignored);
    }
    if (first.volume->image != second.volume->image) return false;
    const std::optional<std::vector<std::string>> names = shortNamesOf(first, firstDosPath);
    // Long and short spellings of one entry lead to the same 8.3 names, so they compare equal. If
    // either entry is missing the answer is false, even when both are.
    return names && names == shortNamesOf(second, secondDosPath);
}

void copyHostFile(const fs::path& source, const fs::path& target, AtomicFile::Kind kind) {
    RawFile from(source, RawFile::Mode::Read);
    AtomicFile to = AtomicFile::atHostPath(target);
    copyWhole(from, to, kind);
}

RawFile::RawFile(std::string_view dosPath, Mode mode) : userPath_(dosPath) {
    const DosLocation location = locateDosPath(dosPath);
    if (!location.volume) {
        open(location.host, mode);
        return;
    }
    // An image's file is held as a copy in memory, so writes to that copy would not reach the
    // image. The writing modes are therefore refused.
    if (mode != Mode::Read)
        throw Failure(FailureCode::PathFileAccess, userPath_,
                      "a file on a disk image is read, or replaced, whole");
    holdInMemory(volumeOf(location, dosPath).read(location.inVolume));
}

RawFile::RawFile(const fs::path& hostPath, Mode mode) : userPath_(hostPath.string()) {
    open(hostPath, mode);
}

RawFile::~RawFile() {
    if (fd_ >= 0) ::close(fd_);
}

void RawFile::open(const fs::path& hostPath, Mode mode) {
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    case Mode::ReadWriteCreate: flags |= O_RDWR | O_CREAT; break;
    }
    fd_ = openWithoutBlocking(hostPath, flags, userPath_);
    struct stat info {};
    // pread() fails on a FIFO, so its content is drained into a memory file that can be read at
    // any offset. fd_ is set to -1 as the descriptor is handed over, because readToEnd() closes
    // it. The call waits until the writers have closed their end.
    if (mode == Mode::Read && ::fstat(fd_, &info) == 0 && S_ISFIFO(info.st_mode))
        holdInMemory(readToEnd(std::exchange(fd_, -1), userPath_));
}

void RawFile::holdInMemory(std::span<const std::uint8_t> content) {
    // A memory file answers pread() and fstat() as a disk file does, so the reading methods need
    // no second path. It overwrites fd_, which must not own a descriptor at this point.
    fd_ = ::memfd_create("RawFile", MFD_CLOEXEC);
    if (fd_ < 0) throw Failure::fromErrno(errno, userPath_);
    writeAt(0, content);
}

void RawFile::readAt(std::uint64_t offset, std::span<std::uint8_t> bytes) {
    // All or nothing: 20 bytes asked for at offset 90 of a 100-byte file fail here, where
    // readSomeAt() would return 10.
    if (readSomeAt(offset, bytes) != bytes.size())
        throw Failure(FailureCode::DeviceIo, userPath_, "the file ends before the data");
}

std::size_t RawFile::readSomeAt(std::uint64_t offset, std::span<std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = retryInterrupted([&] {
            return ::pread(fd_, bytes.data() + done, bytes.size() - done,
                           static_cast<off_t>(offset + done));
        });
        if (count < 0) throw Failure::fromErrno(errno, userPath_);
        // Only the end of the file stops the loop early. A short pread() is followed by another,
        // so a count below the buffer's size means that the file ended there.
        if (count == 0) break;
        done += static_cast<std::size_t>(count);
    }
    return done;
}

void RawFile::writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = retryInterrupted(
            [&] { return ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset)); });
        if (written < 0) throw Failure::fromErrno(errno, userPath_);
        // pwrite() may take only part of the bytes; the span and the offset move on together, so
        // the rest lands right behind what was written.
        bytes = bytes.subspan(static_cast<std::size_t>(written));
        offset += static_cast<std::uint64_t>(written);
    }
}

std::uint64_t RawFile::size() {
    struct stat info {};
    // Asks the open descriptor and not the path, so the answer belongs to the file being read even
    // if its name has since been given to another. For a drained FIFO it is the length of what was
    // received.
    if (::fstat(fd_, &info) != 0) throw Failure::fromErrno(errno, userPath_);
    return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace platform::files
