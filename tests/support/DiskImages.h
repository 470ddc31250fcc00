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
// Appends the 512-byte footer that makes a raw image a VHD of `diskType` (2 fixed, 3 dynamic).
void appendVhdFooter(const std::filesystem::path& image, std::uint32_t diskType = 2);

// mtools on the volume at `offset`, with a configuration of the test's own.
std::string mtools(const std::filesystem::path& image, std::uint64_t offset,
                   std::vector<std::string> arguments, const std::string& input = "");
std::string typeFile(const std::filesystem::path& image, std::uint64_t offset, const std::string& file);
void putFile(const std::filesystem::path& image, std::uint64_t offset, const std::string& file,
             const std::string& content);

// Opens the image and holds the shared OFD lock on byte 100 that QEMU holds on the images it
// runs; the descriptor to close, or -1 when the image cannot be opened or locked.
int lockAsQemuDoes(const std::filesystem::path& image);

}  // namespace test_images
