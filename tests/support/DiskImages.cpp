// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskImages.h"

#include "platform/process/ChildProgram.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <utility>

namespace fs = std::filesystem;

namespace test_images {

namespace {

std::string run(std::vector<std::string> arguments, const std::string& input = "") {
    const std::vector<std::string> environment = {"HOME=/nonexistent", "MTOOLSRC=/dev/null",
                                                  "MTOOLS_SKIP_CHECK=1", "LC_ALL=C.UTF-8"};
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(input.data()),
                                              input.size());
    const platform::ChildResult result = platform::runChild({arguments, environment, bytes});
    if (!result.succeeded()) throw std::runtime_error(arguments.front() + " failed: " + result.errors);
    return {result.output.begin(), result.output.end()};
}

void putLe32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

void putBe32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = char((value >> (24 - 8 * i)) & 0xFF);
}

std::uint32_t le(const std::string& bytes, std::size_t at, int length) {
    std::uint32_t value = 0;
    for (int i = length - 1; i >= 0; --i) value = value << 8 | std::uint8_t(bytes[at + std::size_t(i)]);
    return value;
}

// Enough of the boot sector to find the FATs and the root folder.
struct Layout {
    std::uint64_t clusterBytes, fatOffset, fatBytes, fats, rootOffset, dataOffset;
    int bits;
};

Layout layoutOf(const fs::path& image, std::uint64_t offset) {
    const std::string boot = readAt(image, offset, kSector);
    Layout layout{};
    const std::uint64_t bytesPerSector = le(boot, 11, 2);
    layout.clusterBytes = bytesPerSector * std::uint8_t(boot[13]);
    layout.fatOffset = offset + le(boot, 14, 2) * bytesPerSector;
    layout.fats = std::uint8_t(boot[16]);
    const std::uint64_t rootEntries = le(boot, 17, 2);
    const std::uint64_t fatSectors = le(boot, 22, 2) ? le(boot, 22, 2) : le(boot, 36, 4);
    layout.fatBytes = fatSectors * bytesPerSector;
    const std::uint64_t total = le(boot, 19, 2) ? le(boot, 19, 2) : le(boot, 32, 4);
    const std::uint64_t rootBytes = rootEntries * 32;
    layout.dataOffset = layout.fatOffset + layout.fats * layout.fatBytes +
                        (rootBytes + bytesPerSector - 1) / bytesPerSector * bytesPerSector;
    const std::uint64_t clusters =
        (offset + total * bytesPerSector - layout.dataOffset) / layout.clusterBytes;
    layout.bits = rootEntries == 0 ? 32 : clusters < 4085 ? 12 : 16;
    layout.rootOffset = layout.bits == 32 ? layout.dataOffset + (le(boot, 44, 4) - 2) * layout.clusterBytes
                                          : layout.fatOffset + layout.fats * layout.fatBytes;
    return layout;
}

std::string withOffset(const fs::path& image, std::uint64_t offset) {
    return image.string() + "@@" + std::to_string(offset);
}

}  // namespace

void writeAt(const fs::path& image, std::uint64_t at, const std::string& bytes) {
    std::fstream file(image, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(at));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + image.string());
}

std::string readAt(const fs::path& image, std::uint64_t at, std::size_t length) {
    std::ifstream file(image, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(at));
    std::string bytes(length, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(length));
    if (!file) throw std::runtime_error("cannot read " + image.string());
    return bytes;
}

void makeBlank(const fs::path& image, std::uint64_t bytes) {
    std::ofstream(image, std::ios::binary | std::ios::trunc).close();
    fs::resize_file(image, bytes);
}

void writeMbr(const fs::path& image, const std::vector<Partition>& partitions) {
    std::string mbr(kSector, '\0');
    for (std::size_t i = 0; i < partitions.size(); ++i) {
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
    return std::uint64_t{first} * kSector;
}

namespace {

void setVhdChecksum(std::string& footer) {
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
    writeAt(image, fs::file_size(image), vhdFooter(diskType));
}

void setVhdDiskType(const fs::path& image, std::uint32_t diskType) {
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
    arguments.insert(arguments.begin() + 1, {"-i", withOffset(image, offset)});
    return run(arguments, input);
}

std::string typeFile(const fs::path& image, std::uint64_t offset, const std::string& file) {
    return mtools(image, offset, {"mtype", "::" + file});
}

void putFile(const fs::path& image, std::uint64_t offset, const std::string& file,
             const std::string& content) {
    mtools(image, offset, {"mcopy", "-o", "-", "::" + file}, content);
}

std::string shortEntry(const std::string& name11, std::uint8_t attributes, std::uint32_t cluster,
                       std::uint32_t size) {
    std::string entry(32, '\0');
    entry.replace(0, 11, name11.substr(0, 11));
    entry[11] = char(attributes);
    entry[20] = char(cluster >> 16 & 0xFF);
    entry[21] = char(cluster >> 24 & 0xFF);
    entry[26] = char(cluster & 0xFF);
    entry[27] = char(cluster >> 8 & 0xFF);
    putLe32(entry, 28, size);
    return entry;
}

std::string longNameEntries(const std::u16string& name, const std::string& name11) {
    std::uint8_t sum = 0;
    for (const char c : name11.substr(0, 11))
        sum = std::uint8_t(((sum & 1) << 7) + (sum >> 1) + std::uint8_t(c));
    std::u16string units = name;
    if (units.size() % 13) units += u'\0';
    while (units.size() % 13) units += u'\xFFFF';
    const std::size_t parts = units.size() / 13;
    std::string entries;
    for (std::size_t part = parts; part >= 1; --part) {
        std::string entry(32, '\0');
        entry[0] = char(part | (part == parts ? 0x40 : 0));
        entry[11] = 0x0F;
        entry[13] = char(sum);
        std::size_t unit = (part - 1) * 13;
        for (const std::size_t at : {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30}) {
            entry[at] = char(units[unit] & 0xFF);
            entry[at + 1] = char(units[unit] >> 8);
            ++unit;
        }
        entries += entry;
    }
    return entries;
}

void appendRootEntries(const fs::path& image, std::uint64_t offset, const std::string& entries) {
    const Layout layout = layoutOf(image, offset);
    std::uint64_t at = layout.rootOffset;
    while (readAt(image, at, 1)[0] != '\0') at += 32;
    writeAt(image, at, entries);
}

namespace {

// Where the root entry `name11` is, and its bytes.
std::pair<std::uint64_t, std::string> rootEntry(const fs::path& image, const Layout& layout,
                                                const std::string& name11) {
    for (std::uint64_t at = layout.rootOffset;; at += 32) {
        std::string entry = readAt(image, at, 32);
        if (entry[0] == '\0') throw std::runtime_error("no entry " + name11);
        if (entry.compare(0, 11, name11) == 0 && entry[11] != 0x0F) return {at, std::move(entry)};
    }
}

}  // namespace

void deleteRootEntry(const fs::path& image, std::uint64_t offset, const std::string& name11) {
    writeAt(image, rootEntry(image, layoutOf(image, offset), name11).first, "\xE5");
}

std::uint32_t firstClusterOf(const fs::path& image, std::uint64_t offset, const std::string& name11) {
    const Layout layout = layoutOf(image, offset);
    const std::string entry = rootEntry(image, layout, name11).second;
    return le(entry, 26, 2) | (layout.bits == 32 ? le(entry, 20, 2) << 16 : 0);
}

std::vector<std::uint32_t> clustersOf(const fs::path& image, std::uint64_t offset,
                                      const std::string& file) {
    // "::/LOGO.SYS <3-8> <12>"
    const std::string listed = mtools(image, offset, {"mshowfat", "::" + file});
    std::vector<std::uint32_t> clusters;
    for (std::size_t at = listed.find('<'); at != std::string::npos; at = listed.find('<', at + 1)) {
        std::size_t end = 0;
        const std::uint32_t first = std::uint32_t(std::stoul(listed.substr(at + 1), &end));
        const std::uint32_t last =
            listed[at + 1 + end] == '-' ? std::uint32_t(std::stoul(listed.substr(at + 2 + end))) : first;
        for (std::uint32_t cluster = first; cluster <= last; ++cluster) clusters.push_back(cluster);
    }
    return clusters;
}

void setFatEntry(const fs::path& image, std::uint64_t offset, std::uint32_t cluster, std::uint32_t value) {
    const Layout layout = layoutOf(image, offset);
    for (std::uint64_t fat = 0; fat < layout.fats; ++fat) {
        const std::uint64_t base = layout.fatOffset + fat * layout.fatBytes;
        if (layout.bits == 12) {
            const std::uint64_t at = base + cluster + cluster / 2;
            std::uint32_t pair = le(readAt(image, at, 2), 0, 2);
            pair =
                cluster % 2 ? (pair & 0x000F) | (value & 0xFFF) << 4 : (pair & 0xF000) | (value & 0xFFF);
            writeAt(image, at, std::string{char(pair & 0xFF), char(pair >> 8)});
        } else {
            std::string bytes(std::size_t(layout.bits / 8), '\0');
            for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(value >> (8 * i) & 0xFF);
            writeAt(image, base + cluster * std::uint64_t(layout.bits / 8), bytes);
        }
    }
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
    std::ofstream(volume, std::ios::binary | std::ios::trunc)
        << readAt(image, offset, std::size_t(fs::file_size(image) - offset));
    const platform::ChildResult result = platform::runChild({{"fsck.fat", "-n", volume.string()}, {}, {}});
    fs::remove(volume);
    said = std::string(result.output.begin(), result.output.end()) + result.errors;
    return result.exitStatus;
}

void convertToRaw(const fs::path& image, const fs::path& raw) {
    qemuImg({"convert", "-U", "-O", "raw", image.string(), raw.string()});
}

int lockAsQemuDoes(const fs::path& image) {
    const int fd = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    for (const off_t at : {100, 101, 103, 201, 203}) {
        struct flock byte {};
        byte.l_type = F_RDLCK;
        byte.l_whence = SEEK_SET;
        byte.l_start = at;
        byte.l_len = 1;
        if (::fcntl(fd, F_OFD_SETLK, &byte) != 0) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

}  // namespace test_images
