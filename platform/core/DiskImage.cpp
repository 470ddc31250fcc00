/*
 * Finds the FAT volume that a disk image offers as a drive, and refuses images that it cannot read
 * directly. locateVolume reads the first and last sectors through ImageReader and rejects foreign
 * formats by signature. It then tries a FAT volume at offset 0, and after that the primary
 * partition that dosDriveC picks from the table. The order matters, since each step relies on the
 * earlier ones having ruled their case out. Failures go through ImageReader::fail, so that they
 * name both the user's path and the image.
 */
#include "DiskImage.h"

#include "Failure.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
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
    ImageReader(const std::filesystem::path& image, std::string userPath)
        : image_(image), userPath_(std::move(userPath)) {
        fd_ = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) throw fail(std::strerror(errno));
        struct stat info {};
        if (::fstat(fd_, &info) != 0) throw fail(std::strerror(errno));
        size_ = static_cast<std::uint64_t>(info.st_size);
    }
    ~ImageReader() { ::close(fd_); }
    ImageReader(const ImageReader&) = delete;
    ImageReader& operator=(const ImageReader&) = delete;

    std::uint64_t size() const noexcept { return size_; }

    // Zeros past the end, so that a short file reads as one without any signature.
    Sector sectorAt(std::uint64_t offset) const {
        Sector sector{};
        std::size_t done = 0;
        // The size limits the loop, so an offset past the end gives a sector of zeros without a
        // read. If the file has shrunk since it was opened, pread returns 0 and the rest stays
        // zero.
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

    Failure fail(const std::string& reason) const {
        return Failure(FailureCode::DeviceIo, userPath_,
                       "the disk image " + image_.string() + " " + reason);
    }

private:
    std::filesystem::path image_;
    std::string userPath_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

std::uint16_t le16(const Sector& s, std::size_t at) {
    return static_cast<std::uint16_t>(s[at] | s[at + 1] << 8);
}
// Least significant byte first: 00 08 00 00 gives 2048. The upper half is widened to unsigned
// before the shift, so a high top bit cannot make the value negative.
std::uint32_t le32(const Sector& s, std::size_t at) {
    return static_cast<std::uint32_t>(le16(s, at)) | static_cast<std::uint32_t>(le16(s, at + 2)) << 16;
}
std::uint32_t be32(const Sector& s, std::size_t at) {
    return static_cast<std::uint32_t>(s[at]) << 24 | static_cast<std::uint32_t>(s[at + 1]) << 16 |
           static_cast<std::uint32_t>(s[at + 2]) << 8 | s[at + 3];
}
// Compares raw bytes without looking for a terminator; at plus the length of magic must stay
// within the 512 bytes. A magic that contains a zero byte needs an explicit length, as QED does
// below.
bool startsWith(const Sector& s, std::string_view magic, std::size_t at = 0) {
    return std::memcmp(s.data() + at, magic.data(), magic.size()) == 0;
}

// A VHD footer's disk type: 2 fixed, 3 dynamic, 4 differencing (its blocks partly in a parent).
std::string vhdKind(const Sector& footer) {
    return be32(footer, 60) == 4 ? "differencing VHD" : "dynamic VHD";
}

// The raw image that a conversion makes: beside the input, never the input itself.
std::filesystem::path convertedName(const std::filesystem::path& image) {
    // The name only goes into the advice to the user: disk.vhd gives disk.img, while disk.img
    // would name itself and so gives disk-raw.img.
    std::filesystem::path output = image;
    output.replace_extension(".img");
    if (output == image) output.replace_filename(image.stem().string() + "-raw.img");
    return output;
}

// The formats that need converting first, told apart by their signatures.
std::optional<std::string> foreignFormat(const Sector& first, const Sector& last) {
    if (startsWith(first, "QFI\xfb")) return "qcow2";
    if (startsWith(first, std::string_view("QED\0", 4))) return "QED";
    if (startsWith(first, "vhdxfile")) return "VHDX";
    // A VHD signature in the first sector means that the image is not fixed-size, whatever its
    // type field says. The copy in the last sector is preferred when it has the signature too.
    if (startsWith(first, "conectix")) return vhdKind(startsWith(last, "conectix") ? last : first);
    if (startsWith(first, "KDMV") || startsWith(first, "# Disk DescriptorFile")) return "VMDK";
    if (le32(first, 64) == 0xbeda107f) return "VDI";
    if (startsWith(last, "conectix") && be32(last, 60) != 2) return vhdKind(last);
    return std::nullopt;
}

// nullopt when the sector at `offset` is no FAT boot sector at all; the volume may reach as
// far as `end` (a VHD's footer is no part of it).
std::optional<FatType> fatTypeOf(const ImageReader& reader, std::uint64_t offset, std::uint64_t end,
                                 const std::string& where) {
    const Sector boot = reader.sectorAt(offset);
    // A partition entry may start beyond the image. The test gives 0 available bytes then, where
    // the unsigned subtraction would wrap to a huge size.
    const std::uint64_t available = end > offset ? end - offset : 0;
    try {
        const std::optional<FatGeometry> geometry = readBootSector(boot, available);
        if (!geometry) return std::nullopt;
        return geometry->type;
    } catch (const VolumeFault& fault) {
        throw reader.fail("has a damaged FAT volume" + where + ": " + fault.what());
    }
}

bool isFatPartitionType(std::uint8_t type) {
    switch (type) {
    case 0x01:
    case 0x04:
    case 0x06:
    case 0x0B:
    case 0x0C:
    case 0x0E: return true;
    default: return false;
    }
}

struct Primary {
    int number;
    std::uint8_t type;
    bool active;
    std::uint64_t offset;
};

// DOS's C:: the active one of the primary FAT partitions, else the first.
std::optional<Primary> dosDriveC(const Sector& mbr) {
    std::optional<Primary> chosen;
    for (int number = 1; number <= 4; ++number) {
        // The four 16-byte entries start at 446, 462, 478 and 494. In each, byte 0 is the active
        // flag, byte 4 the type, and the words at 8 and 12 the first sector and the sector count.
        // A first sector of 2048 gives offset 1048576; the product is 64-bit because sector
        // 8388608 already reaches 4 GiB.
        const std::size_t entry = 446 + 16 * static_cast<std::size_t>(number - 1);
        const Primary partition{number, mbr[entry + 4], mbr[entry] == 0x80,
                                std::uint64_t{le32(mbr, entry + 8)} * kSector};
        // Filtering comes before the active flag is considered, so an active partition of another
        // type does not hide a FAT one. Extended partitions are passed over as well, and their
        // logical drives are not searched.
        if (!isFatPartitionType(partition.type) || le32(mbr, entry + 12) == 0) continue;
        if (partition.active) return partition;
        if (!chosen) chosen = partition;
    }
    return chosen;
}

}  // namespace

VolumeLocation locateVolume(const std::filesystem::path& image, const std::string& userPath) {
    const ImageReader reader(image, userPath);
    const Sector first = reader.sectorAt(0);
    const Sector last = reader.size() >= kSector ? reader.sectorAt(reader.size() - kSector) : Sector{};
    if (const std::optional<std::string> format = foreignFormat(first, last))
        throw reader.fail("is a " + *format +
                          " image; only raw images and fixed-size VHDs can be drives: convert it "
                          "with qemu-img convert -O raw " +
                          image.string() + " " + convertedName(image).string());
    // foreignFormat has already turned away footers of any type but 2, so a signature here means a
    // fixed VHD. It also proves that the image has at least one sector, so the subtraction below
    // cannot wrap.
    VolumeLocation location{image, startsWith(last, "conectix") ? ImageKind::FixedVhd : ImageKind::Raw};
    const std::uint64_t end =
        location.kind == ImageKind::FixedVhd ? reader.size() - kSector : reader.size();
    // Tried before the partition table because a FAT boot sector normally ends in the same 55 AA
    // bytes, and its boot code would be taken for partition entries. A damaged volume throws here
    // instead of falling through to the table.
    if (const std::optional<FatType> bare = fatTypeOf(reader, 0, end, "")) {
        location.fatType = *bare;
        return location;
    }
    if (first[510] != 0x55 || first[511] != 0xAA)
        throw reader.fail("has neither a FAT volume nor a partition table");
    const std::optional<Primary> partition = dosDriveC(first);
    if (!partition) throw reader.fail("has no primary FAT partition");
    const std::string where = " in partition " + std::to_string(partition->number);
    const std::optional<FatType> type = fatTypeOf(reader, partition->offset, end, where);
    // At offset 0 a missing boot sector just led to the next step; here the table has promised a
    // FAT volume, so it is an error.
    if (!type) throw reader.fail("has no FAT volume" + where);
    location.offset = partition->offset;
    location.partition = partition->number;
    location.partitionType = partition->type;
    location.fatType = *type;
    return location;
}

std::string describe(ImageKind kind) {
    return kind == ImageKind::Raw ? "raw disk image" : "fixed-size VHD";
}

// The enumerator's number becomes the text, so a type with the value 16 reads FAT16; changing the
// values changes the messages.
std::string describe(FatType type) { return "FAT" + std::to_string(static_cast<int>(type)); }

}  // namespace platform::disk
