// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a FAT volume: its boot sector checked, then every folder listed and every file
// read, as far as the volume lets them be read, and the chains of the root's files, live and
// deleted, checked against the whole volume as a write checks them. The input is the start of a sparse
// image whose other bytes are zeros, so that FAT16 and FAT32 volumes, which need thousands of clusters,
// fit in a short input.
#include "platform/fat/ChainCheck.h"
#include "platform/fat/FatDirectory.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint64_t kImageBytes = 64 * 1024 * 1024;

class SparseVolume : public platform::disk::VolumeBytes {
public:
    SparseVolume(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint64_t size() const override { return kImageBytes; }
    void read(std::uint64_t offset, std::span<std::uint8_t> into) const override {
        // The reader keeps within the volume, which its boot sector keeps within the image.
        if (offset > kImageBytes || into.size() > kImageBytes - offset) __builtin_trap();
        std::memset(into.data(), 0, into.size());
        if (offset >= size_) return;
        const std::size_t stored = std::min<std::uint64_t>(into.size(), size_ - offset);
        std::memcpy(into.data(), data_ + offset, stored);
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// Folders inside folders: a loop through ".." or a folder's own clusters ends at this depth.
constexpr int kDeepest = 8;

void walk(const platform::disk::FatReader& reader, const platform::disk::FolderListing& folder,
          int depth) {
    for (const platform::disk::DirectoryEntry& entry : folder.entries) {
        try {
            if (!entry.folder()) {
                if (reader.content(entry).size() != entry.size) __builtin_trap();
            } else if (depth < kDeepest) {
                walk(reader, reader.folder(entry), depth + 1);
            }
        } catch (const platform::disk::VolumeFault&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SparseVolume volume(data, size);
    try {
        const platform::disk::FatReader reader(volume);
        (void)reader.freeBytes();
        const platform::disk::FolderListing root = reader.root();
        walk(reader, root, 0);
        std::vector<platform::disk::DirectoryEntry> files = root.entries;
        files.insert(files.end(), root.deleted.begin(), root.deleted.end());
        const platform::disk::ChainCheck check(reader, files);
        for (const platform::disk::DirectoryEntry& file : files)
            (void)(check.fault(file).size() + check.lost(file) + check.twin(file) + check.unlinked(file));
    } catch (const platform::disk::VolumeFault&) {
    }
    return 0;
}
