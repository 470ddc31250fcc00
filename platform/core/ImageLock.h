#pragma once

#include <filesystem>
#include <string>

// Writing into a disk image while a machine runs from it corrupts the machine's file system, so
// every write holds this lock. It is an OFD lock over the whole file, the kind QEMU takes on
// its images: a running QEMU's locks make it fail, and ours keeps QEMU from starting meanwhile.
// Emulators that take no lock are caught by their open file: another process of the user that
// has the image open for writing (as /proc shows it) makes it fail too.
namespace platform::disk {

class ImageWriteLock {
public:
    // Throws Failure 70 (permission denied) naming userPath: "The disk image <image> is in use by
    // another program. ..." when it is in use, "the disk image <image> is read-only" when it may
    // not be written (for root: when it has no write bit), or the reason it cannot be written.
    ImageWriteLock(const std::filesystem::path& image, const std::string& userPath);
    ~ImageWriteLock();
    ImageWriteLock(const ImageWriteLock&) = delete;
    ImageWriteLock& operator=(const ImageWriteLock&) = delete;

private:
    int fd_ = -1;
};

std::string inUseMessage(const std::filesystem::path& image);

// Whether a process other than this one has `image` open for writing, under any of its names.
bool openForWritingElsewhere(const std::filesystem::path& image);

// Whether a machine runs on `image`: a QEMU's locks are on it, or another process of the user has
// it open for writing. Nothing is locked by asking.
bool inUseByMachine(const std::filesystem::path& image);

}  // namespace platform::disk
