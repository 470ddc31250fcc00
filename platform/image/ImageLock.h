// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/base/Posix.h"
#include "platform/image/DiskImage.h"

#include <filesystem>
#include <memory>
#include <string>

// Writing into a disk image while a machine runs from it corrupts the machine's file system, so
// every write holds this lock. It is an OFD lock over the whole file, the kind QEMU takes on
// its images: a running QEMU's locks make it fail, and ours keeps QEMU from starting meanwhile.
// Emulators that take no lock are caught by their open file: another process of the user that
// has the image open for writing (as /proc shows it) makes it fail too. An image in a format of
// QEMU's is written through a writable export, whose daemon takes QEMU's locks itself and which
// looks for those open files as it opens; a block device is held open exclusively as well, which
// no mount of its volumes allows.
namespace platform::disk {

class RawExport;

class ImageWriteLock {
public:
    // Throws Failure 70 (permission denied) naming userPath: "The disk image <image> is in use by
    // another program. ..." when it is in use, "the disk image <image> is read-only" when it may
    // not be written (for root: when it has no write bit), or the reason it cannot be written.
    ImageWriteLock(const std::filesystem::path& image, const std::string& userPath);
    ImageWriteLock(const VolumeLocation& volume, const std::string& userPath);
    ImageWriteLock(const ImageWriteLock&) = delete;
    ImageWriteLock& operator=(const ImageWriteLock&) = delete;

    // Within an ExportSession that will write `image`: when the image is in a format of QEMU's, its
    // writable export is opened now, as the lock opens it, and held for the session, so that the
    // reads before the write go through it too. Where it cannot be had, nothing is: the reads go
    // through a read-only export and the write says why. The export looks for the other programs
    // as it opens.
    static void exportAhead(const std::filesystem::path& image, const std::string& userPath);

private:
    static FileDescriptor openForWriting(const std::filesystem::path& image, bool device,
                                         const std::string& userPath);
    void lockDirectly(const std::filesystem::path& image, bool device, const std::string& userPath);
    FileDescriptor fd_;
    std::shared_ptr<RawExport> export_;
};

// Whether a process other than this one and its export daemons has `image` open for writing, under
// any of its names.
bool openForWritingElsewhere(const std::filesystem::path& image);

// Whether a machine runs on `image`: a QEMU's locks for writing are on it (or any lock over
// them), or another process of the user has it open for writing. A reader that shares the image,
// such as a read-only export, is none. Nothing is locked by asking.
bool inUseByMachine(const std::filesystem::path& image);

}  // namespace platform::disk
