// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/reading/PictureFile.h"

#include "vantrel/logo/reading/PictureReading.h"
#include "vantrel/logo/reading/PictureRefusal.h"

#include "platform/files/DosPath.h"
#include "platform/base/Failure.h"
#include "platform/base/Posix.h"
#include "platform/files/FileFailures.h"
#include "platform/files/Files.h"
#include "platform/image/ExportRegistry.h"

#include <cerrno>
#include <cstdint>
#include <span>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel::logo {

namespace fs = std::filesystem;
using platform::Failure;
using platform::FailureCode;
using platform::FileDescriptor;
using platform::retryInterrupted;

// Owns one mapped region and unmaps it when the last PictureFile that shares it goes. It can't be
// copied, since a second owner would unmap the same region twice. A QByteArray copied out of
// bytes() does not keep the region alive, so the PictureFile must outlive it.
struct PictureFile::Mapping {
    Mapping(void* start, std::size_t size) : at(start), length(size) {}
    ~Mapping() { ::munmap(at, length); }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    void* at;
    std::size_t length;
};

namespace {

// The shift turns bytes into whole MiB for the message: 67108864 >> 20 gives 64.
[[noreturn]] void refuseLarger(const std::string& name) {
    throw UnreadablePicture(
        FailureCode::PathFileAccess, name,
        "the file is larger than " + std::to_string(readingBudgetBytes >> 20) + " MiB");
}

// One read may return fewer bytes than asked for, so the loop goes on from `done` until the length
// is reached or the file ends. Bytes added to the file after its length was taken are left out.
QByteArray readWhole(int fd, std::size_t length, const std::string& name) {
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got =
            retryInterrupted([&] { return ::read(fd, bytes.data() + done, length - done); });
        if (got < 0) throw Failure::fromErrno(errno, name);
        if (got == 0) break;
        done += std::size_t(got);
    }
    // The buffer starts uninitialized, so if the file ended early its unfilled tail must be cut
    // off.
    bytes.truncate(qsizetype(done));
    return bytes;
}

}  // namespace

// On a drive that is a disk image the file is read from the FAT volume; through QEMU, the
// export opened for its length serves its reading too.
PictureFile PictureFile::atDosPath(const std::string& dosPath) {
    platform::disk::ExportSession exports;
    // A missing file or a folder fails here with its own number.
    const std::uintmax_t length = platform::files::length(dosPath);
    // On a folder the path is resolved to a host file, while failures still name the DOS path.
    if (!platform::imageOfPath(dosPath)) return PictureFile(platform::resolveDosPath(dosPath), dosPath);
    // This branch always copies the file into memory, so the limit is tested before the buffer is
    // allocated.
    if (length > std::uintmax_t(readingBudgetBytes)) refuseLarger(dosPath);
    PictureFile file;
    platform::files::RawFile onVolume(dosPath, platform::files::RawFile::Mode::Read);
    // bytes_ owns its memory here and mapping_ stays null.
    file.bytes_.resize(qsizetype(onVolume.size()));
    onVolume.readAt(0, std::span(reinterpret_cast<std::uint8_t*>(file.bytes_.data()),
                                 std::size_t(file.bytes_.size())));
    exports.close();
    return file;
}

PictureFile PictureFile::atHostPath(const fs::path& hostPath) {
    return PictureFile(hostPath, hostPath.string());
}

// Opened without waiting, so that a FIFO is refused as what it is rather than waited on.
PictureFile::PictureFile(const fs::path& host, const std::string& name) {
    const FileDescriptor file(::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) throw platform::files::failureFor(errno, host, name);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) throw Failure::fromErrno(errno, name);
    // Opening a folder read-only succeeds, so it is this test on the open descriptor that turns
    // folders away, along with FIFOs and devices.
    if (!S_ISREG(info.st_mode)) throw Failure(FailureCode::PathFileAccess, name, "not a regular file");
    const auto length = std::size_t(info.st_size);
    // An empty file can't be mapped: mmap fails for length 0, and the read below then yields an
    // empty array. A mapping outlasts its descriptor, which closes when the constructor ends.
    if (void* mapped = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, file.get(), 0);
        mapped != MAP_FAILED) {
        mapping_ = std::make_shared<const Mapping>(mapped, length);
        // No bytes are copied: bytes_ points into the region that mapping_ holds.
        bytes_ = QByteArray::fromRawData(static_cast<const char*>(mapped), qsizetype(length));
        return;
    }
    if (info.st_size > readingBudgetBytes) refuseLarger(name);
    bytes_ = readWhole(file.get(), length, name);
}

}  // namespace vantrel::logo
