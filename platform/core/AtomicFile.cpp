#include "Files.h"

#include "DosPath.h"
#include "FileFailures.h"
#include "ImageVolume.h"
#include "PartialFiles.h"
#include "WriterStaging.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace platform::files {

namespace {

std::atomic<bool> unnamedStagingAllowed{true};

// The staging file may become a program; commit() takes the execute bits off data. The umask
// applies as to any file that the user creates.
constexpr mode_t kStagingMode = 0777;
constexpr mode_t kExecuteBits = 0111;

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

// The file that a chain of symlinks ends at, whether or not it exists.
fs::path linkedFile(fs::path path, const std::string& userPath) {
    // The bound ends a cycle of links, such as a to b to a, with ELOOP instead of looping for
    // ever.
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code notALink;
        const fs::path next = fs::read_symlink(path, notALink);
        // read_symlink() fails for a plain file and for a missing one alike, and either ends the
        // chain.
        if (notALink) return path;
        // A relative link counts from the folder that holds it: /a/b linking to "c/d" leads to
        // /a/c/d.
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    throw Failure::fromErrno(ELOOP, userPath);
}

bool isReadOnly(const fs::path& file, const struct stat& info) {
    // AT_EACCESS asks for the effective user, whose rights the later writing goes by, not for the
    // real one.
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0)
        return errno == EACCES || errno == EROFS;
    return ::geteuid() == 0 && (info.st_mode & 0222) == 0;
}

mode_t withExecuteBits(mode_t mode) { return mode | ((mode & 0444) >> 2); }

// Makes a completed rename durable. Some file systems refuse fsync on a folder; the rename has
// happened by then, so that refusal costs durability only and is not reported.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const noexcept { return fd_; }

private:
    int fd_;
};

}  // namespace

void allowUnnamedStaging(bool allowed) { unnamedStagingAllowed.store(allowed); }

struct ImageTarget {
    disk::VolumeLocation volume;
    disk::VolumePath file;
};

AtomicFile::AtomicFile(std::string_view targetDosPath, ClosedFolder closedFolder)
    : AtomicFile(std::string(targetDosPath), locateDosPath(targetDosPath), closedFolder) {}

AtomicFile AtomicFile::atHostPath(const fs::path& target) {
    return AtomicFile(target.string(), DosLocation{target, std::nullopt, {}}, ClosedFolder::Fail);
}

AtomicFile::AtomicFile(std::string userPath, DosLocation location, ClosedFolder closedFolder)
    : userPath_(std::move(userPath)) {
    if (location.volume) {
        target_ = location.volume->image;
        image_ = std::make_unique<ImageTarget>(ImageTarget{*location.volume, location.inVolume});
        staging_ = Staging::Image;
        fd_ = ::memfd_create("AtomicFile", MFD_CLOEXEC);
        if (fd_ < 0) throw Failure::fromErrno(errno, userPath_);
        return;
    }
    target_ = linkedFile(location.host, userPath_);
    refuseProtectedTarget();
    removeStalePartialFiles(folderOf(target_));
    openStaging(closedFolder);
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) ::close(fd_);
    if (staging_ == Staging::Named && !temporary_.empty()) ::unlink(temporary_.c_str());
}

void AtomicFile::refuseProtectedTarget() const {
    struct stat info {};
    if (::stat(target_.c_str(), &info) != 0) {
        if (errno == ENOENT) return;  // a new file; its folder is checked when the file is made
        throw failureFor(errno, target_, userPath_);
    }
    if (S_ISDIR(info.st_mode)) throw Failure::fromErrno(EISDIR, userPath_);
    if (isReadOnly(target_, info))
        throw Failure(FailureCode::PermissionDenied, userPath_, "the file is read-only");
}

void AtomicFile::openStaging(ClosedFolder closedFolder) {
    int error = EOPNOTSUPP;
    if (canNameUnnamedFiles()) {
        fd_ = ::open(folderOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kStagingMode);
        if (fd_ >= 0) return;
        error = errno;
    }
    if (lacksUnnamedFiles(error)) {
        error = openPartialFile();
        if (error == 0) return;
    }
    std::error_code ignored;
    if (closedFolder == ClosedFolder::RewriteInPlace && refusesNewFiles(error) &&
        fs::is_regular_file(target_, ignored)) {
        // The content waits in memory and overwrites the target on commit().
        staging_ = Staging::InPlace;
        fd_ = ::memfd_create("AtomicFile", MFD_CLOEXEC);
        if (fd_ >= 0) return;
        error = errno;
    }
    throw failureFor(error, target_, userPath_);
}

// Registered before it exists, so that no signal finds it unregistered; 0 or the errno.
int AtomicFile::openPartialFile() {
    for (int attempt = 1;; ++attempt) {
        temporary_ = partialFileName(target_);
        registration_ = std::make_unique<RegisteredPartialFile>(temporary_);
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kStagingMode);
        if (fd_ >= 0) {
            staging_ = Staging::Named;
            return 0;
        }
        const int error = errno;
        registration_.reset();
        temporary_.clear();
        if (error != EEXIST || attempt == 100) return error;
    }
}

void AtomicFile::write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw Failure::fromErrno(errno, userPath_);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

void AtomicFile::commit(Kind kind) {
    if (staging_ == Staging::Image) return commitToImage();
    refuseProtectedTarget();
    if (staging_ == Staging::InPlace) {
        rewriteInPlace(kind);
    } else {
        applyMode(kind);
        if (::fsync(fd_) != 0) throw Failure::fromErrno(errno, userPath_);
        putInPlace();
    }
    // Flushed already, so closing cannot lose data.
    ::close(fd_);
    fd_ = -1;
}

// A replaced file keeps its mode (and, for root, its owner); a new one has the staging file's.
void AtomicFile::applyMode(Kind kind) {
    struct stat old {};
    mode_t mode = 0;
    if (::stat(target_.c_str(), &old) == 0) {
        if (::geteuid() == 0 && ::fchown(fd_, old.st_uid, old.st_gid) != 0)
            throw Failure::fromErrno(errno, userPath_);
        mode = old.st_mode & 07777;
        if (kind == Kind::Program) mode = withExecuteBits(mode);
    } else {
        struct stat staged {};
        if (::fstat(fd_, &staged) != 0) throw Failure::fromErrno(errno, userPath_);
        mode = staged.st_mode & 07777;
        if (kind == Kind::Data) mode &= ~kExecuteBits;
    }
    if (::fchmod(fd_, mode) != 0) throw Failure::fromErrno(errno, userPath_);
}

// An unnamed file takes the target's name directly when there is none yet. Otherwise it gets a
// partial file's name for the moment until the rename: linkat does not replace.
void AtomicFile::putInPlace() {
    if (staging_ == Staging::Unnamed) {
        const std::string unnamed = procPathOf(fd_);
        if (::linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            syncFolder(folderOf(target_));
            return;
        }
        if (errno != EEXIST) throw failureFor(errno, target_, userPath_);
        for (int attempt = 1;; ++attempt) {
            temporary_ = partialFileName(target_);
            registration_ = std::make_unique<RegisteredPartialFile>(temporary_);
            if (::linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, temporary_.c_str(), AT_SYMLINK_FOLLOW) == 0)
                break;
            const int error = errno;
            registration_.reset();
            temporary_.clear();
            if (error != EEXIST || attempt == 100) throw failureFor(error, target_, userPath_);
        }
        staging_ = Staging::Named;
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) throw failureFor(errno, target_, userPath_);
    temporary_.clear();
    registration_.reset();
    syncFolder(folderOf(target_));
}

// A FAT volume knows no modes: the kind of file does not matter there.
void AtomicFile::commitToImage() {
    struct stat staged {};
    if (::fstat(fd_, &staged) != 0) throw Failure::fromErrno(errno, userPath_);
    std::vector<std::uint8_t> content(static_cast<std::size_t>(staged.st_size));
    for (std::size_t done = 0; done < content.size();) {
        const ssize_t count =
            ::pread(fd_, content.data() + done, content.size() - done, static_cast<off_t>(done));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) throw Failure::fromErrno(count < 0 ? errno : EIO, userPath_);
        done += static_cast<std::size_t>(count);
    }
    disk::ImageVolume(image_->volume, userPath_).replace(image_->file, content);
    ::close(fd_);
    fd_ = -1;
}

void AtomicFile::rewriteInPlace(Kind kind) {
    const Descriptor target(::open(target_.c_str(), O_WRONLY | O_CLOEXEC));
    if (target.get() < 0) throw failureFor(errno, target_, userPath_);
    std::vector<std::uint8_t> buffer(std::size_t{1} << 16);
    off_t offset = 0;
    for (;;) {
        const ssize_t count = ::pread(fd_, buffer.data(), buffer.size(), offset);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throw Failure::fromErrno(errno, userPath_);
        if (count == 0) break;
        for (ssize_t done = 0; done < count;) {
            const ssize_t put = ::pwrite(target.get(), buffer.data() + done,
                                         static_cast<std::size_t>(count - done), offset + done);
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) throw Failure::fromErrno(errno, userPath_);
            done += put;
        }
        offset += count;
    }
    struct stat old {};
    if (kind == Kind::Program && (::fstat(target.get(), &old) != 0 ||
                                  ::fchmod(target.get(), withExecuteBits(old.st_mode & 07777)) != 0))
        throw Failure::fromErrno(errno, userPath_);
    if (::ftruncate(target.get(), offset) != 0 || ::fsync(target.get()) != 0)
        throw Failure::fromErrno(errno, userPath_);
}

}  // namespace platform::files
