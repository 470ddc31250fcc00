#include "ImageLock.h"

#include "Failure.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::disk {

namespace {

// A process of this user: only those can be emulators that the user started.
bool isUsersProcess(const fs::path& entry) {
    const std::string name = entry.filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) return false;
    struct stat info {};
    return ::stat(entry.c_str(), &info) == 0 && info.st_uid == ::getuid();
}

// The "flags:" line of /proc/<pid>/fdinfo/<fd> is the open flags in octal.
bool openedForWriting(const fs::path& fdinfo) {
    std::ifstream in(fdinfo);
    unsigned flags = 0;
    for (std::string line; std::getline(in, line);)
        if (std::sscanf(line.c_str(), "flags: %o", &flags) == 1) return (flags & O_ACCMODE) != O_RDONLY;
    return false;
}

Failure readOnly(const fs::path& image, const std::string& userPath, const std::string& why) {
    return Failure(FailureCode::PermissionDenied, userPath,
                   "the disk image " + image.string() + " is read-only" + why);
}

// The same file under any name: a hard link of the image is the image.
bool isSameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Processes of other users, and those that end meanwhile, are not readable: they are skipped.
bool holdsForWriting(const fs::path& process, const struct stat& image) {
    std::error_code error;
    for (fs::directory_iterator it(process / "fd", error), end; !error && it != end; it.increment(error)) {
        struct stat open {};
        if (::stat(it->path().c_str(), &open) == 0 && isSameFile(open, image) &&
            openedForWriting(process / "fdinfo" / it->path().filename()))
            return true;
    }
    return false;
}

}  // namespace

std::string inUseMessage(const fs::path& image) {
    return "The disk image " + image.string() +
           " is in use by another program. Shut down the machine that uses it, then try again.";
}

bool openForWritingElsewhere(const fs::path& image) {
    struct stat identity {};
    if (::stat(image.c_str(), &identity) != 0) return false;
    const std::string self = std::to_string(::getpid());
    std::error_code error;
    for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error))
        if (it->path().filename() != self && isUsersProcess(it->path()) &&
            holdsForWriting(it->path(), identity))
            return true;
    return false;
}

bool inUseByMachine(const fs::path& image) {
    const int fd = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &whole) == 0 && whole.l_type != F_UNLCK;
    ::close(fd);
    return locked || openForWritingElsewhere(image);
}

ImageWriteLock::ImageWriteLock(const fs::path& image, const std::string& userPath) {
    // As for files: root may write anything, but an image that nobody may write is read-only.
    struct stat info {};
    if (::geteuid() == 0 && ::stat(image.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        (info.st_mode & 0222) == 0)
        throw readOnly(image, userPath, "");
    fd_ = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0 && (errno == EACCES || errno == EPERM)) throw readOnly(image, userPath, "");
    if (fd_ < 0 && errno == EROFS) throw readOnly(image, userPath, ": it lies on a read-only file system");
    if (fd_ < 0) throw Failure::fromErrno(errno, userPath);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd_, F_OFD_SETLK, &whole) != 0) {
        const int error = errno;
        ::close(fd_);
        if (error == EAGAIN || error == EACCES)
            throw Failure(FailureCode::PermissionDenied, userPath, inUseMessage(image));
        throw Failure::fromErrno(error, userPath);
    }
    // Checked with the lock held, so that a machine starting now finds our lock.
    if (openForWritingElsewhere(image)) {
        ::close(fd_);
        throw Failure(FailureCode::PermissionDenied, userPath, inUseMessage(image));
    }
}

ImageWriteLock::~ImageWriteLock() { ::close(fd_); }

}  // namespace platform::disk
