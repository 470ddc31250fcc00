// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Disk images made for tests with dosfstools (mkfs.fat) and a partition table written here, and
// mtools run straight on them to check what the program wrote.
namespace test_images {

struct Partition {
    std::uint8_t type;
    bool active;
    std::uint32_t firstSector;
    std::uint32_t sectors;
};

constexpr std::uint32_t kSector = 512;

// A zero-filled (sparse) file of that size.
void makeBlank(const std::filesystem::path& image, std::uint64_t bytes);
void writeMbr(const std::filesystem::path& image, const std::vector<Partition>& partitions);
// Formats `sectors` sectors from `firstSector` as FAT12, FAT16 or FAT32.
void formatFat(const std::filesystem::path& image, int fatBits, std::uint32_t firstSector,
               std::uint32_t sectors, const std::string& label = "");
// A bare FAT volume of that size.
void makeBareVolume(const std::filesystem::path& image, int fatBits, std::uint32_t sectors,
                    const std::string& label = "");
// An image with one FAT partition (type from fatBits) starting at sector 63, active.
std::uint64_t makePartitionedImage(const std::filesystem::path& image, int fatBits, std::uint32_t sectors,
                                   const std::string& label = "");
// The 512-byte footer of a VHD of `diskType` (2 fixed, 3 dynamic, 4 differencing), its
// checksum right.
std::string vhdFooter(std::uint32_t diskType);
// Appends the footer that makes a raw image a VHD of `diskType`.
void appendVhdFooter(const std::filesystem::path& image, std::uint32_t diskType = 2);
// Sets the disk type in a VHD's footer and in its copy at the start, their checksums mended.
void setVhdDiskType(const std::filesystem::path& image, std::uint32_t diskType);

// mtools on the volume at `offset`, with a configuration of the test's own.
std::string mtools(const std::filesystem::path& image, std::uint64_t offset,
                   std::vector<std::string> arguments, const std::string& input = "");
std::string typeFile(const std::filesystem::path& image, std::uint64_t offset, const std::string& file);
void putFile(const std::filesystem::path& image, std::uint64_t offset, const std::string& file,
             const std::string& content);

// Overwrites bytes of the file at `at`.
void writeAt(const std::filesystem::path& image, std::uint64_t at, const std::string& bytes);
std::string readAt(const std::filesystem::path& image, std::uint64_t at, std::size_t length);
// qemu-img with these arguments, its output; throws with its errors when it fails.
std::string qemuImg(const std::vector<std::string>& arguments);
// qemu-img check's exit status (0: no errors, no leaks) with what it said.
int checkImage(const std::filesystem::path& image, std::string& said);
// fsck.fat -n's exit status (0: nothing to repair) on a copy of the volume at `offset`, with what
// it said.
int checkVolume(const std::filesystem::path& image, std::uint64_t offset, std::string& said);
// The disk of an image in any format as a raw image, made with qemu-img.
void convertToRaw(const std::filesystem::path& image, const std::filesystem::path& raw);

// Opens the image and holds the shared OFD locks on single bytes that a QEMU holds on the disk
// that its machine runs and writes (100, 101, 103, 201 and 203); the descriptor to close, or -1
// when the image cannot be opened or locked.
int lockAsQemuDoes(const std::filesystem::path& image);

}  // namespace test_images
