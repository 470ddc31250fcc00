/*
 * Carries out file operations on DOS paths with POSIX calls, once resolveDosPath has turned them
 * into host paths, and reports errno values as Failures that carry the path as the caller spelled
 * it. copy() reads through a RawFile and writes through an AtomicFile, which gathers the bytes in
 * a temporary file beside the target and renames it into place in commit(). An AtomicFile takes
 * its write() calls before one commit(), which closes the descriptor. A RawFile works at explicit
 * offsets, so its calls depend on no earlier position.
 */
#include "Files.h"

#include "DosPath.h"
#include "Failure.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace platform::files {

namespace {

// A bare name such as "logo.sys" has an empty parent path, which the system calls would reject, so
// "." stands in for it.
fs::path folderOf(const fs::path& host) {
    fs::path folder = host.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// ENOENT is a missing file only when its folder is there; otherwise the path is not found.
Failure failureFor(int error, const fs::path& host, const std::string& userPath) {
    std::error_code ignored;
    if (error == ENOENT && !fs::is_directory(folderOf(host), ignored))
        return Failure(FailureCode::PathNotFound, userPath);
    return Failure::fromErrno(error, userPath);
}

std::string randomSuffix() {
    // Eight hex digits for a 32-bit value, plus the terminating NUL.
    char text[9];
    std::snprintf(text, sizeof text, "%08x", std::random_device{}());
    return text;
}

// Makes a completed rename durable. Some file systems refuse fsync on a folder; the rename has
// happened by then, so that refusal costs durability only and is not reported.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool exists(std::string_view dosPath) {
    fs::path host;
    try {
        host = resolveDosPath(dosPath);
    } catch (const Failure& failure) {
        // Other failures, such as a malformed name, still reach the caller.
        if (failure.code() != FailureCode::PathNotFound) throw;
        return false;  // a drive that is not there holds no files
    }
    // With an error code passed in, a failing lookup answers false instead of throwing.
    std::error_code ignored;
    return fs::exists(host, ignored);
}

std::uintmax_t length(std::string_view dosPath) {
    const fs::path host = resolveDosPath(dosPath);
    struct stat info {};
    if (::stat(host.c_str(), &info) != 0) throw failureFor(errno, host, std::string(dosPath));
    // stat also succeeds on folders and devices, whose st_size is not a file length.
    if (!S_ISREG(info.st_mode))
        throw Failure(FailureCode::PathFileAccess, std::string(dosPath), "not a regular file");
    return static_cast<std::uintmax_t>(info.st_size);
}

void remove(std::string_view dosPath) {
    const fs::path host = resolveDosPath(dosPath);
    if (::unlink(host.c_str()) != 0) throw failureFor(errno, host, std::string(dosPath));
}

void makeDirectory(std::string_view dosPath) {
    const fs::path host = resolveDosPath(dosPath);
    if (::mkdir(host.c_str(), 0777) != 0) throw failureFor(errno, host, std::string(dosPath));
}

void copy(std::string_view sourceDosPath, std::string_view targetDosPath) {
    RawFile source(sourceDosPath, RawFile::Mode::Read);
    AtomicFile target(targetDosPath);
    std::vector<std::uint8_t> buffer(std::size_t{1} << 16);
    // A file of 70000 bytes arrives as 65536, then 4464, then 0, which ends the loop.
    for (std::uint64_t offset = 0;;) {
        const std::size_t count = source.readSomeAt(offset, buffer);
        if (count == 0) break;
        target.write(std::span(buffer).first(count));
        offset += count;
    }
    // Renaming only after the whole source is read keeps a copy onto itself intact.
    target.commit();
}

// 0666 lets the umask decide a new file's permissions, as for any file the user creates.
AtomicFile::AtomicFile(std::string_view targetDosPath)
    : userPath_(targetDosPath), target_(resolveDosPath(targetDosPath)) {
    // The temporary file shares the target's folder because rename cannot cross file systems. For
    // "logo.sys" it is named like ".logo.sys.0012ab3f".
    const std::string stem = "." + target_.filename().string() + ".";
    for (int attempt = 1; fd_ < 0; ++attempt) {
        temporary_ = folderOf(target_) / (stem + randomSuffix());
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // O_EXCL makes a name already taken fail with EEXIST, and only that is worth another
        // suffix; the 100th collision is reported like any other error.
        if (fd_ < 0 && (errno != EEXIST || attempt == 100))
            throw failureFor(errno, target_, userPath_);
    }
}

// Without a completed commit() this discards the temporary file; after one, temporary_ is empty
// and nothing is unlinked.
AtomicFile::~AtomicFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void AtomicFile::write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw Failure::fromErrno(errno, userPath_);
        }
        // A write may take only part of the bytes; the rest goes round again.
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

void AtomicFile::commit() {
    struct stat old {};
    // The replaced file's mode carries over, with its set-id and sticky bits. When there is no old
    // file, stat fails and the mode from creation stays.
    if (::stat(target_.c_str(), &old) == 0 && ::fchmod(fd_, old.st_mode & 07777) != 0)
        throw Failure::fromErrno(errno, userPath_);
    // The data must be on disk before the rename, or a crash could leave the new name on
    // incomplete content.
    if (::fsync(fd_) != 0) throw Failure::fromErrno(errno, userPath_);
    // fd_ becomes -1 before the result is known, so the destructor cannot close the descriptor a
    // second time if close reports an error.
    if (::close(std::exchange(fd_, -1)) != 0) throw Failure::fromErrno(errno, userPath_);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        throw failureFor(errno, target_, userPath_);
    // The temporary name no longer exists; clearing it keeps the destructor from unlinking it.
    temporary_.clear();
    syncFolder(folderOf(target_));
}

RawFile::RawFile(std::string_view dosPath, Mode mode) : userPath_(dosPath) {
    open(resolveDosPath(dosPath), mode);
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
        // Without O_TRUNC an existing file keeps its content.
        case Mode::ReadWriteCreate: flags |= O_RDWR | O_CREAT; break;
    }
    fd_ = ::open(hostPath.c_str(), flags, 0666);
    if (fd_ < 0) throw failureFor(errno, hostPath, userPath_);
}

void RawFile::readAt(std::uint64_t offset, std::span<std::uint8_t> bytes) {
    if (readSomeAt(offset, bytes) != bytes.size())
        throw Failure(FailureCode::DeviceIo, userPath_, "the file ends before the data");
}

std::size_t RawFile::readSomeAt(std::uint64_t offset, std::span<std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::pread(fd_, bytes.data() + done, bytes.size() - done,
                                      static_cast<off_t>(offset + done));
        if (count < 0) {
            if (errno == EINTR) continue;
            throw Failure::fromErrno(errno, userPath_);
        }
        // End of file: with 100 bytes left and 512 asked for, the first pread gives 100, the next
        // 0, and 100 is returned.
        if (count == 0) break;
        done += static_cast<std::size_t>(count);
    }
    return done;
}

void RawFile::writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written =
            ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written < 0) {
            if (errno == EINTR) continue;
            throw Failure::fromErrno(errno, userPath_);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
        offset += static_cast<std::uint64_t>(written);
    }
}

std::uint64_t RawFile::size() {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) throw Failure::fromErrno(errno, userPath_);
    return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace platform::files
