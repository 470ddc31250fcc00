// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/ImageLock.h"

#include "platform/base/Failure.h"
#include "platform/base/ReadOnly.h"
#include "platform/image/ExportRegistry.h"
#include "platform/image/ImageMessages.h"
#include "platform/image/OtherWriters.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::disk {

namespace {

constexpr const char* kOnReadOnlyFileSystem = ": it lies on a read-only file system";

Failure readOnly(const fs::path& image, const std::string& userPath, const std::string& why) {
    return Failure(FailureCode::PermissionDenied, userPath,
                   "the disk image " + image.string() + " is read-only" + why);
}

// QEMU tells what it does with an image by shared locks on single bytes: 100 + n while it has
// permission n, 200 + n while it denies it to others (its file-posix driver). Permission 1 is
// writing: a machine on the image has it or denies it, while a reader that shares everything,
// as the layer's read-only exports do, holds neither byte.
constexpr off_t kQemuWriteHeld = 101;
constexpr off_t kQemuWriteRefused = 201;

// Whether a lock of anyone's covers `byte` (a whole-file lock does); nothing is locked by asking.
bool lockedAt(int fd, off_t byte) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = byte;
    probe.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

}  // namespace

bool openForWritingElsewhere(const fs::path& image) {
    return writtenByAnotherProcess(image, exportDaemonProcesses());
}

bool inUseByMachine(const fs::path& image) {
    const FileDescriptor fd(::open(image.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return false;
    return lockedAt(fd.get(), kQemuWriteHeld) || lockedAt(fd.get(), kQemuWriteRefused) ||
           openForWritingElsewhere(image);
}

ImageWriteLock::ImageWriteLock(const VolumeLocation& volume, const std::string& userPath) {
    if (!throughQemu(volume.kind)) {
        lockDirectly(volume.image, volume.kind == ImageKind::Device, userPath);
        return;
    }
    (void)openForWriting(volume.image, false, userPath);  // refused as a write would be
    // The writable export looks for the other programs as it opens (ImageExport.h).
    export_ = exportOf(volume.image, volume.kind, Access::Write, userPath);
}

void ImageWriteLock::exportAhead(const fs::path& image, const std::string& userPath) {
    if (!ExportSession::isOpen()) return;
    try {
        const ImageKind kind = kindOf(image, userPath);
        if (!throughQemu(kind)) return;
        (void)openForWriting(image, false, userPath);
        exportOf(image, kind, Access::Write, userPath);  // held by the session
    } catch (const Failure&) {
        // The write, when it comes, tells why.
    }
}

ImageWriteLock::ImageWriteLock(const fs::path& image, const std::string& userPath) {
    lockDirectly(image, false, userPath);
}

// As for files: the file system's cause first, then the image's own write bits, which for an
// image stop root too. A disk device is opened exclusively: the kernel refuses that while a volume
// of it is mounted.
FileDescriptor ImageWriteLock::openForWriting(const fs::path& image, bool device,
                                              const std::string& userPath) {
    const std::string reason = device ? "" : readOnlyReason(image);
    if (reason == kReadOnlyFileSystem) throw readOnly(image, userPath, kOnReadOnlyFileSystem);
    if (!reason.empty()) throw readOnly(image, userPath, "");
    FileDescriptor fd(::open(image.c_str(), O_RDWR | O_CLOEXEC | (device ? O_EXCL : 0)));
    if (fd.valid()) return fd;
    if (device && errno == EBUSY)
        throw Failure(FailureCode::PermissionDenied, userPath, mountedMessage(image));
    if (errno == EACCES || errno == EPERM) throw readOnly(image, userPath, "");
    if (errno == EROFS) throw readOnly(image, userPath, kOnReadOnlyFileSystem);
    throw Failure::fromErrno(errno, userPath);
}

void ImageWriteLock::lockDirectly(const fs::path& image, bool device, const std::string& userPath) {
    fd_ = openForWriting(image, device, userPath);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd_.get(), F_OFD_SETLK, &whole) != 0) {
        const int error = errno;
        if (error == EAGAIN || error == EACCES)
            throw Failure(FailureCode::PermissionDenied, userPath, inUseMessage(image));
        throw Failure::fromErrno(error, userPath);
    }
    // Checked with the lock held, so that a machine starting now finds our lock.
    if (openForWritingElsewhere(image))
        throw Failure(FailureCode::PermissionDenied, userPath, inUseMessage(image));
}

}  // namespace platform::disk
