// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/WriterStaging.h"

#include "platform/base/Posix.h"

#include "platform/files/FileFailures.h"
#include "platform/files/PartialFiles.h"
#include "platform/files/SpecialFiles.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace platform::files {

namespace {

std::atomic<bool> unnamedStagingAllowed{true};

// The staging file may become a program; commit() takes the execute bits off data. The umask
// applies as to any file that the user creates.
constexpr mode_t kStagingMode = 0777;
constexpr mode_t kExecuteBits = 0111;
constexpr int kPartialNameAttempts = 100;

// linkat through /proc names the unnamed file without CAP_DAC_READ_SEARCH.
std::string procPathOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool canNameUnnamedFiles() {
    static const bool procMounted = ::access("/proc/self/fd", X_OK) == 0;
    return procMounted && unnamedStagingAllowed.load();
}

// A file system without unnamed files says so in one of these ways.
bool lacksUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// The folder takes no new file (its permissions, an immutable flag, a read-only mount).
bool refusesNewFiles(int error) { return error == EACCES || error == EPERM || error == EROFS; }

mode_t withExecuteBits(mode_t mode) { return mode | ((mode & 0444) >> 2); }

// Makes a completed rename durable. Some file systems refuse fsync on a folder; the rename has
// happened by then, so that refusal costs durability only and is not reported.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A partial file's name that `make` (0 or the errno) could take, registered before it exists so
// that no signal finds it unregistered. Fresh names are tried while one is taken.
template <typename Make>
int takePartialName(const fs::path& target, fs::path& name,
                    std::unique_ptr<RegisteredPartialFile>& registration, const Make& make) {
    for (int attempt = 1;; ++attempt) {
        name = partialFileName(target);
        registration = std::make_unique<RegisteredPartialFile>(name);
        const int error = make(name);
        if (error == 0) return 0;
        registration.reset();
        name.clear();
        if (error != EEXIST || attempt == kPartialNameAttempts) return error;
    }
}

// A replaced file keeps its mode (and, for root, its owner); a new one has the staging file's.
void applyMode(int fd, FileKind kind, const HostTarget& target) {
    struct stat old {};
    mode_t mode = 0;
    if (::stat(target.file.c_str(), &old) == 0) {
        if (::geteuid() == 0 && ::fchown(fd, old.st_uid, old.st_gid) != 0)
            throw Failure::fromErrno(errno, target.userPath);
        mode = old.st_mode & 07777;
        if (kind == FileKind::Program) mode = withExecuteBits(mode);
    } else {
        struct stat staged {};
        if (::fstat(fd, &staged) != 0) throw Failure::fromErrno(errno, target.userPath);
        mode = staged.st_mode & 07777;
        if (kind == FileKind::Data) mode &= ~kExecuteBits;
    }
    if (::fchmod(fd, mode) != 0) throw Failure::fromErrno(errno, target.userPath);
}

void flush(int fd, FileKind kind, const HostTarget& target) {
    applyMode(fd, kind, target);
    if (::fsync(fd) != 0) throw Failure::fromErrno(errno, target.userPath);
}

void renameOver(const fs::path& partial, const HostTarget& target) {
    if (::rename(partial.c_str(), target.file.c_str()) != 0)
        throw failureFor(errno, target.file, target.userPath);
    syncFolder(folderOf(target.file));
}

// Copies the whole staged content to `to` from its start; returns its length.
off_t copyContent(int from, int to, const std::string& userPath) {
    std::vector<std::uint8_t> buffer(std::size_t{1} << 16);
    off_t offset = 0;
    for (;;) {
        const ssize_t count =
            retryInterrupted([&] { return ::pread(from, buffer.data(), buffer.size(), offset); });
        if (count < 0) throw Failure::fromErrno(errno, userPath);
        if (count == 0) return offset;
        for (ssize_t done = 0; done < count;) {
            const ssize_t put = retryInterrupted(
                [&] { return ::write(to, buffer.data() + done, static_cast<std::size_t>(count - done)); });
            if (put < 0) throw Failure::fromErrno(errno, userPath);
            done += put;
        }
        offset += count;
    }
}

std::unique_ptr<WriterStaging> stageUnnamed(const HostTarget& target, int& error) {
    const int fd = ::open(folderOf(target.file).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kStagingMode);
    if (fd >= 0) return std::make_unique<UnnamedStaging>(fd, target);
    error = errno;
    return nullptr;
}

std::unique_ptr<WriterStaging> stagePartialFile(const HostTarget& target, int& error) {
    fs::path partial;
    std::unique_ptr<RegisteredPartialFile> registration;
    int fd = -1;
    error = takePartialName(target.file, partial, registration, [&](const fs::path& name) {
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kStagingMode);
        return fd >= 0 ? 0 : errno;
    });
    if (error != 0) return nullptr;
    return std::make_unique<PartialFileStaging>(fd, target, std::move(partial), std::move(registration));
}

}  // namespace

void allowUnnamedStaging(bool allowed) { unnamedStagingAllowed.store(allowed); }

WriterStaging::~WriterStaging() {
    if (fd_ >= 0) ::close(fd_);
}

int WriterStaging::memoryFile(const std::string& userPath) {
    const int fd = ::memfd_create("AtomicFile", MFD_CLOEXEC);
    if (fd < 0) throw Failure::fromErrno(errno, userPath);
    return fd;
}

// Flushed already, so closing cannot lose data.
void WriterStaging::closeCommitted() {
    ::close(fd_);
    fd_ = -1;
}

std::unique_ptr<WriterStaging> stageHostFile(const HostTarget& target, ClosedFolderRule rule) {
    struct stat info {};
    const bool exists = ::stat(target.file.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) return std::make_unique<InPlaceStaging>(target);
    int error = EOPNOTSUPP;
    if (canNameUnnamedFiles()) {
        if (auto staging = stageUnnamed(target, error)) return staging;
    }
    if (lacksUnnamedFiles(error)) {
        if (auto staging = stagePartialFile(target, error)) return staging;
    }
    if (rule == ClosedFolderRule::RewriteInPlace && refusesNewFiles(error) && exists)
        return std::make_unique<InPlaceStaging>(target);
    throw failureFor(error, target.file, target.userPath);
}

UnnamedStaging::UnnamedStaging(int fd, HostTarget target)
    : WriterStaging(fd), target_(std::move(target)) {}

// linkat does not replace: a target that is there is replaced by a rename from a partial name.
void UnnamedStaging::commit(FileKind kind) {
    flush(fd_, kind, target_);
    const std::string unnamed = procPathOf(fd_);
    if (::linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, target_.file.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        syncFolder(folderOf(target_.file));
        return closeCommitted();
    }
    if (errno != EEXIST) throw failureFor(errno, target_.file, target_.userPath);
    fs::path partial;
    std::unique_ptr<RegisteredPartialFile> registration;
    const int error = takePartialName(target_.file, partial, registration, [&](const fs::path& name) {
        return ::linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                                   : errno;
    });
    if (error != 0) throw failureFor(error, target_.file, target_.userPath);
    try {
        renameOver(partial, target_);
    } catch (...) {
        ::unlink(partial.c_str());
        throw;
    }
    closeCommitted();
}

PartialFileStaging::PartialFileStaging(int fd, HostTarget target, fs::path partial,
                                       std::unique_ptr<RegisteredPartialFile> registration)
    : WriterStaging(fd),
      target_(std::move(target)),
      partial_(std::move(partial)),
      registration_(std::move(registration)) {}

PartialFileStaging::~PartialFileStaging() {
    if (!partial_.empty()) ::unlink(partial_.c_str());
}

void PartialFileStaging::commit(FileKind kind) {
    flush(fd_, kind, target_);
    renameOver(partial_, target_);
    partial_.clear();
    registration_.reset();
    closeCommitted();
}

InPlaceStaging::InPlaceStaging(HostTarget target)
    : WriterStaging(memoryFile(target.userPath)), target_(std::move(target)) {}

void InPlaceStaging::commit(FileKind kind) {
    const FileDescriptor target(openWithoutBlocking(target_.file, O_WRONLY | O_CLOEXEC, target_.userPath));
    struct stat info {};
    if (::fstat(target.get(), &info) != 0) throw Failure::fromErrno(errno, target_.userPath);
    const off_t length = copyContent(fd_, target.get(), target_.userPath);
    if (S_ISREG(info.st_mode)) {
        if (kind == FileKind::Program &&
            ::fchmod(target.get(), withExecuteBits(info.st_mode & 07777)) != 0)
            throw Failure::fromErrno(errno, target_.userPath);
        if (::ftruncate(target.get(), length) != 0 || ::fsync(target.get()) != 0)
            throw Failure::fromErrno(errno, target_.userPath);
    }
    closeCommitted();
}

}  // namespace platform::files
