// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Folder entries and FAT entries written by hand into the FAT volumes of test images, for the
// names, chains and damage that no tool makes.
namespace test_images {

// Hand-made folder entries, for names and chains that mtools never makes. `name11` is the 8.3
// name as stored: eight characters, then three, blank-padded ("LOGO    SYS").
std::string shortEntry(const std::string& name11, std::uint8_t attributes, std::uint32_t cluster,
                       std::uint32_t size);
// The long-name entries that give `name` to the 8.3 entry `name11`, which follows them.
std::string longNameEntries(const std::u16string& name, const std::string& name11);
// Written into the root folder of the volume at `offset`, after the entries it holds.
void appendRootEntries(const std::filesystem::path& image, std::uint64_t offset,
                       const std::string& entries);
// Marks the root entry `name11` deleted, as DOS does, leaving its clusters allocated.
void deleteRootEntry(const std::filesystem::path& image, std::uint64_t offset, const std::string& name11);
// The first cluster of the root entry `name11`.
std::uint32_t firstClusterOf(const std::filesystem::path& image, std::uint64_t offset,
                             const std::string& name11);
// The clusters of the file's chain, in order, as mtools' mshowfat lists them.
std::vector<std::uint32_t> clustersOf(const std::filesystem::path& image, std::uint64_t offset,
                                      const std::string& file);
// Sets the entry of `cluster` in every FAT of the volume.
void setFatEntry(const std::filesystem::path& image, std::uint64_t offset, std::uint32_t cluster,
                 std::uint32_t value);

}  // namespace test_images
