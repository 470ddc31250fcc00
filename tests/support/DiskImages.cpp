// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskImages.h"

#include "platform/process/ChildProgram.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace test_images {

namespace {

// Builds and inspects disk images in two ways: by reading and writing bytes at absolute file
// offsets, and by running external tools as child processes. Images are made in a fixed order,
// since makeBlank empties the file: blank file first, then the partition table, then the FAT
// format. Most tools go through run, which throws when the tool fails, while the two checks call
// the child runner directly because their exit status is the answer. Partition positions are in
// sectors, but volume offsets are in bytes.
std::string run(std::vector<std::string> arguments, const std::string& input = "") {
    const std::vector<std::string> environment = {"HOME=/nonexistent", "MTOOLSRC=/dev/null",
                                                  "MTOOLS_SKIP_CHECK=1", "LC_ALL=C.UTF-8"};
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(input.data()),
                                              input.size());
    const platform::ChildResult result = platform::runChild({arguments, environment, bytes});
    if (!result.succeeded()) throw std::runtime_error(arguments.front() + " failed: " + result.errors);
    return {result.output.begin(), result.output.end()};
}

// Lowest byte first: 0x12345678 is stored as 78 56 34 12. The string must already reach to at + 3.
void putLe32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

// Highest byte first, as VHD footers store their numbers; partition tables use putLe32.
void putBe32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = char((value >> (24 - 8 * i)) & 0xFF);
}

std::string withOffset(const fs::path& image, std::uint64_t offset) {
    return image.string() + "@@" + std::to_string(offset);
}

}  // namespace

void writeAt(const fs::path& image, std::uint64_t at, const std::string& bytes) {
    // Opening for reading as well as writing keeps the existing content, where writing alone would
    // truncate it. The file must therefore exist already. A failed open or seek also shows in the
    // stream state tested after the write.
    std::fstream file(image, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(at));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + image.string());
}

std::string readAt(const fs::path& image, std::uint64_t at, std::size_t length) {
    std::ifstream file(image, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(at));
    std::string bytes(length, '\0');
    // A read that runs past the end sets the fail state, so a short range throws instead of coming
    // back padded with zeros.
    file.read(bytes.data(), static_cast<std::streamsize>(length));
    if (!file) throw std::runtime_error("cannot read " + image.string());
    return bytes;
}

void makeBlank(const fs::path& image, std::uint64_t bytes) {
    // Truncating first drops old content, so that the resize leaves nothing but zeros.
    std::ofstream(image, std::ios::binary | std::ios::trunc).close();
    fs::resize_file(image, bytes);
}

void writeMbr(const fs::path& image, const std::vector<Partition>& partitions) {
    std::string mbr(kSector, '\0');
    for (std::size_t i = 0; i < partitions.size(); ++i) {
        // Four entries fit: the last starts at 446 + 48 = 494 and ends at 510, where the signature
        // begins.
        const std::size_t entry = 446 + 16 * i;
        mbr[entry] = partitions[i].active ? char(0x80) : char(0);
        mbr[entry + 4] = char(partitions[i].type);
        putLe32(mbr, entry + 8, partitions[i].firstSector);
        putLe32(mbr, entry + 12, partitions[i].sectors);
    }
    mbr[510] = char(0x55);
    mbr[511] = char(0xAA);
    writeAt(image, 0, mbr);
}

void formatFat(const fs::path& image, int fatBits, std::uint32_t firstSector, std::uint32_t sectors,
               const std::string& label) {
    std::vector<std::string> arguments = {"mkfs.fat", "-F", std::to_string(fatBits),
                                          "--offset=" + std::to_string(firstSector), "-I"};
    // FAT32 needs 65525 clusters: one sector each keeps the test images small.
    if (fatBits == 32) arguments.insert(arguments.end(), {"-s", "1"});
    if (!label.empty()) arguments.insert(arguments.end(), {"-n", label});
    // mkfs.fat counts the size in blocks of 1024 bytes, two sectors each, so 32768 sectors become
    // 16384 and an odd last sector is left out. The --offset above is in sectors.
    arguments.insert(arguments.end(), {image.string(), std::to_string(sectors / 2)});
    run(arguments);
}

void makeBareVolume(const fs::path& image, int fatBits, std::uint32_t sectors, const std::string& label) {
    makeBlank(image, std::uint64_t{sectors} * kSector);
    formatFat(image, fatBits, 0, sectors, label);
}

std::uint64_t makePartitionedImage(const fs::path& image, int fatBits, std::uint32_t sectors,
                                   const std::string& label) {
    const std::uint32_t first = 63;
    makeBlank(image, std::uint64_t{first + sectors} * kSector);
    const std::uint8_t type = fatBits == 12 ? 0x01 : fatBits == 16 ? 0x06 : 0x0C;
    writeMbr(image, {{type, true, first, sectors}});
    formatFat(image, fatBits, first, sectors, label);
    // In bytes, as mtools and checkVolume take it: 63 * 512 = 32256.
    return std::uint64_t{first} * kSector;
}

namespace {

void setVhdChecksum(std::string& footer) {
    // The checksum is the complement of the sum of all footer bytes with its own field counted as
    // zero, so an old value must be cleared first. The cast below keeps bytes from 0x80 up from
    // being added as negative numbers.
    putBe32(footer, 64, 0);
    std::uint32_t sum = 0;
    for (const char byte : footer) sum += static_cast<std::uint8_t>(byte);
    putBe32(footer, 64, ~sum);
}

}  // namespace

std::string vhdFooter(std::uint32_t diskType) {
    std::string footer(kSector, '\0');
    footer.replace(0, 8, "conectix");
    putBe32(footer, 60, diskType);
    setVhdChecksum(footer);
    return footer;
}

void appendVhdFooter(const fs::path& image, std::uint32_t diskType) {
    // The size is taken before the write, so the footer lands right behind the last byte.
    writeAt(image, fs::file_size(image), vhdFooter(diskType));
}

void setVhdDiskType(const fs::path& image, std::uint32_t diskType) {
    // A dynamic or differencing VHD has a copy of the footer at the start. A fixed one has disk
    // data there, which lacks the cookie and is left alone.
    for (const std::uint64_t at : {std::uint64_t{0}, fs::file_size(image) - kSector}) {
        std::string footer = readAt(image, at, kSector);
        if (footer.rfind("conectix", 0) != 0) continue;
        putBe32(footer, 60, diskType);
        setVhdChecksum(footer);
        writeAt(image, at, footer);
    }
}

std::string mtools(const fs::path& image, std::uint64_t offset, std::vector<std::string> arguments,
                   const std::string& input) {
    // The option goes right behind the program's name, so arguments must not be empty: mtype ::A
    // becomes mtype -i image@@32256 ::A.
    arguments.insert(arguments.begin() + 1, {"-i", withOffset(image, offset)});
    return run(arguments, input);
}

std::string typeFile(const fs::path& image, std::uint64_t offset, const std::string& file) {
    return mtools(image, offset, {"mtype", "::" + file});
}

void putFile(const fs::path& image, std::uint64_t offset, const std::string& file,
             const std::string& content) {
    // The lone dash makes mcopy read the content from standard input, and -o replaces an existing
    // file without asking.
    mtools(image, offset, {"mcopy", "-o", "-", "::" + file}, content);
}

std::string qemuImg(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"qemu-img"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run(command);
}

int checkImage(const fs::path& image, std::string& said) {
    const platform::ChildResult result =
        platform::runChild({{"qemu-img", "check", image.string()}, {}, {}});
    said = std::string(result.output.begin(), result.output.end()) + result.errors;
    return result.exitStatus;
}

int checkVolume(const fs::path& image, std::uint64_t offset, std::string& said) {
    const fs::path volume = image.string() + ".volume";
    // The stream is a temporary, closed at the end of this statement, so fsck.fat finds the copy
    // complete. The copy runs from the offset to the end of the image.
    std::ofstream(volume, std::ios::binary | std::ios::trunc)
        << readAt(image, offset, std::size_t(fs::file_size(image) - offset));
    const platform::ChildResult result = platform::runChild({{"fsck.fat", "-n", volume.string()}, {}, {}});
    fs::remove(volume);
    said = std::string(result.output.begin(), result.output.end()) + result.errors;
    return result.exitStatus;
}

void convertToRaw(const fs::path& image, const fs::path& raw) {
    // With -U qemu-img opens the image even while another process holds it locked for writing.
    qemuImg({"convert", "-U", "-O", "raw", image.string(), raw.string()});
}

int lockAsQemuDoes(const fs::path& image) {
    const int fd = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    for (const off_t at : {100, 101, 103, 201, 203}) {
        // Zeroed because open file description locks require l_pid to be 0.
        struct flock byte {};
        byte.l_type = F_RDLCK;
        byte.l_whence = SEEK_SET;
        byte.l_start = at;
        byte.l_len = 1;
        // The request does not wait: a conflicting lock fails at once, and closing the descriptor
        // gives back the locks already taken.
        if (::fcntl(fd, F_OFD_SETLK, &byte) != 0) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

}  // namespace test_images
