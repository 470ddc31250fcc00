// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/DiskImage.h"

#include "platform/image/BackingChain.h"
#include "platform/base/Failure.h"
#include "platform/image/ImageExport.h"
#include "platform/image/ImageHeaders.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <optional>
#include <sys/ioctl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform::disk {

namespace {

constexpr std::size_t kSector = 512;
using Sector = std::array<std::uint8_t, kSector>;

class ImageReader {
public:
    // `shown` is the image that messages name, when `image` is a view of it.
    ImageReader(const std::filesystem::path& image, std::string userPath,
                const std::filesystem::path& shown = {})
        : shown_(shown.empty() ? image : shown), userPath_(std::move(userPath)) {
        struct stat info {};
        if (::stat(image.c_str(), &info) != 0) throw fail(std::strerror(errno));
        device_ = S_ISBLK(info.st_mode);
        // The kernel refuses an exclusive open of a disk while a partition of it is mounted.
        fd_ = ::open(image.c_str(), O_RDONLY | O_CLOEXEC | (device_ ? O_EXCL : 0));
        if (fd_ < 0 && device_ && errno == EBUSY)
            throw Failure(FailureCode::PermissionDenied, userPath_, mountedMessage(image));
        if (fd_ < 0) throw fail(std::strerror(errno));
        if (device_ ? ::ioctl(fd_, BLKGETSIZE64, &size_) != 0 : ::fstat(fd_, &info) != 0)
            throw fail(std::strerror(errno));
        if (!device_) size_ = static_cast<std::uint64_t>(info.st_size);
    }
    ~ImageReader() { ::close(fd_); }
    ImageReader(const ImageReader&) = delete;
    ImageReader& operator=(const ImageReader&) = delete;

    std::uint64_t size() const noexcept { return size_; }
    bool device() const noexcept { return device_; }

    // Zeros past the end, so that a short file reads as one without any signature.
    Sector sectorAt(std::uint64_t offset) const {
        Sector sector{};
        std::size_t done = 0;
        while (done < kSector && offset + done < size_) {
            const ssize_t got =
                ::pread(fd_, sector.data() + done, kSector - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) throw fail(std::strerror(errno));
            if (got == 0) break;
            done += static_cast<std::size_t>(got);
        }
        return sector;
    }

    std::string bytesAt(std::uint64_t offset, std::size_t length) const {
        if (offset >= size_) return {};
        std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(length, size_ - offset)), '\0');
        const ssize_t got = ::pread(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return bytes;
    }

    Failure fail(const std::string& reason) const {
        return Failure(FailureCode::DeviceIo, userPath_,
                       "the disk image " + shown_.string() + " " + reason);
    }
    // What Vantrel will not open, though it could be read.
    Failure refuse(const std::string& reason) const {
        return Failure(FailureCode::PathFileAccess, userPath_,
                       "the disk image " + shown_.string() + " " + reason);
    }

private:
    std::filesystem::path shown_;
    std::string userPath_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    bool device_ = false;
};

// The first sector of the file and its last one, where the formats keep their signatures.
struct Headers {
    Sector first, last;
};

Headers headersOf(const ImageReader& reader) {
    return {reader.sectorAt(0),
            reader.size() >= kSector ? reader.sectorAt(reader.size() - kSector) : Sector{}};
}

// The extents that a VMDK's descriptor names, each refused unless it is a file beside the image,
// before qemu-img opens them: a FIFO would hold it waiting for a writer. What QEMU opens in the
// end is checked again in what qemu-img lists (BackingChain.h), which this reading cannot miss.
void refuseExtentsElsewhere(const ImageReader& reader, const Sector& first,
                            const std::filesystem::path& image, const std::string& userPath) {
    const std::optional<std::uint64_t> offset = vmdkDescriptorOffset(first);
    if (!offset) return;
    const std::filesystem::path folder = std::filesystem::absolute(image).parent_path();
    for (const std::string& name : vmdkExtentNames(reader.bytesAt(*offset, kVmdkDescriptorBytes))) {
        const std::filesystem::path extent(name);
        refuseDiskFileElsewhere(image, extent.is_absolute() ? extent : folder / extent, userPath);
    }
}

// What QEMU would refuse, or Vantrel will not open, by the image's own headers: told before
// qemu-img or a daemon is given the image.
void refuseByHeaders(const ImageReader& reader, const std::filesystem::path& image, ImageKind kind,
                     const std::string& userPath) {
    const Headers headers = headersOf(reader);
    if (const std::optional<std::string> refusal = refusalByHeaders(kind, headers.first, headers.last))
        throw reader.refuse(*refusal);
    if (kind == ImageKind::Vmdk) refuseExtentsElsewhere(reader, headers.first, image, userPath);
}

ImageKind kindOf(const ImageReader& reader) {
    if (reader.device()) return ImageKind::Device;
    const Headers headers = headersOf(reader);
    return kindBySignature(headers.first, headers.last);
}

// nullopt when the sector at `offset` is no FAT boot sector at all; the volume may reach as
// far as `end` (a VHD's footer is no part of it).
std::optional<FatType> fatTypeOf(const ImageReader& reader, std::uint64_t offset, std::uint64_t end,
                                 const std::string& where) {
    const Sector boot = reader.sectorAt(offset);
    const std::uint64_t available = end > offset ? end - offset : 0;
    try {
        const std::optional<FatGeometry> geometry = readBootSector(boot, available);
        if (!geometry) return std::nullopt;
        return geometry->type;
    } catch (const VolumeFault& fault) {
        throw reader.fail("has a damaged FAT volume" + where + ": " + fault.what());
    }
}

// The partition table and the FAT volume in raw data, as DOS finds them; the volume may reach as
// far as `end` (a VHD's footer is no part of it).
void locateInRawData(const ImageReader& reader, std::uint64_t end, VolumeLocation& location) {
    const Sector first = reader.sectorAt(0);
    location.virtualSize = end;
    if (const std::optional<FatType> bare = fatTypeOf(reader, 0, end, "")) {
        location.fatType = *bare;
        return;
    }
    if (!hasBootSignature(first)) throw reader.fail("has neither a FAT volume nor a partition table");
    const std::optional<PrimaryPartition> partition = dosDriveC(first);
    if (!partition) throw reader.fail("has no primary FAT partition");
    const std::string where = " in partition " + std::to_string(partition->number);
    const std::optional<FatType> type = fatTypeOf(reader, partition->offset, end, where);
    if (!type) throw reader.fail("has no FAT volume" + where);
    location.offset = partition->offset;
    location.partition = partition->number;
    location.partitionType = partition->type;
    location.fatType = *type;
}

// Where no export can be made, what the export would refuse is told all the same, as far as
// qemu-img is there to tell it.
void refuseAsTheExportWould(const VolumeLocation& location, const std::string& userPath) {
    try {
        qemuFilesOf(location.image, location.kind, userPath);
    } catch (const Failure& failure) {
        if (failure.code() != FailureCode::FileNotFound || failure.path() != "qemu-img") throw;
    }
}

// Through the raw view that QEMU exports; a missing package is told with the conversion that
// makes the image a drive without it.
void locateThroughQemu(const ImageReader& reader, VolumeLocation& location, const std::string& userPath) {
    if (const std::optional<std::string> missing = missingExportHelper()) {
        refuseAsTheExportWould(location, userPath);
        throw reader.fail("is a " + describe(location.kind) + ", which needs " + *missing +
                          " installed; or convert it with qemu-img convert -O raw " +
                          location.image.string() + " " + rawConversionOf(location.image).string());
    }
    const std::shared_ptr<RawExport> view =
        exportOf(location.image, location.kind, Access::Read, userPath);
    if (!view->backingFiles().empty()) location.backingFile = view->backingFiles().front();
    const ImageReader raw(view->view(), userPath, location.image);
    locateInRawData(raw, raw.size(), location);
}

}  // namespace

bool throughQemu(ImageKind kind) {
    return kind != ImageKind::Raw && kind != ImageKind::FixedVhd && kind != ImageKind::Device;
}

std::string qemuDriver(ImageKind kind) {
    switch (kind) {
    case ImageKind::Qcow2: return "qcow2";
    case ImageKind::Qed: return "qed";
    case ImageKind::Vdi: return "vdi";
    case ImageKind::Vmdk: return "vmdk";
    case ImageKind::Vhdx: return "vhdx";
    case ImageKind::DynamicVhd: return "vpc";
    default: return "raw";
    }
}

ImageKind kindOf(const std::filesystem::path& image, const std::string& userPath) {
    return kindOf(ImageReader(image, userPath));
}

void refuseByHeaders(const std::filesystem::path& image, ImageKind kind, const std::string& userPath) {
    refuseByHeaders(ImageReader(image, userPath), image, kind, userPath);
}

std::filesystem::path rawConversionOf(const std::filesystem::path& image) {
    std::filesystem::path output = image;
    output.replace_extension(".img");
    if (output == image) output.replace_filename(image.stem().string() + "-raw.img");
    return output;
}

VolumeLocation locateVolume(const std::filesystem::path& image, const std::string& userPath) {
    const ImageReader reader(image, userPath);
    VolumeLocation location;
    location.image = image;
    location.kind = kindOf(reader);
    if (throughQemu(location.kind)) {
        refuseByHeaders(reader, image, location.kind, userPath);
        locateThroughQemu(reader, location, userPath);
        return location;
    }
    const std::uint64_t end =
        location.kind == ImageKind::FixedVhd ? reader.size() - kSector : reader.size();
    locateInRawData(reader, end, location);
    return location;
}

std::string mountedMessage(const std::filesystem::path& device) {
    return "The disk " + device.string() +
           " has a partition mounted on this computer. Unmount it (eject it in the file manager), "
           "then try again.";
}

std::string describe(ImageKind kind) {
    switch (kind) {
    case ImageKind::Raw: return "raw disk image";
    case ImageKind::FixedVhd: return "fixed-size VHD";
    case ImageKind::Device: return "disk device";
    case ImageKind::Qcow2: return "qcow2 image";
    case ImageKind::Qed: return "QED image";
    case ImageKind::Vdi: return "VDI image";
    case ImageKind::Vmdk: return "VMDK image";
    case ImageKind::Vhdx: return "VHDX image";
    case ImageKind::DynamicVhd: return "dynamic VHD";
    }
    return "disk image";
}

std::string describe(FatType type) { return "FAT" + std::to_string(static_cast<int>(type)); }

}  // namespace platform::disk
