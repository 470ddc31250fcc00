// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/bitmap/LogoBitmap.h"

#include "platform/base/Failure.h"
#include "platform/files/Files.h"

#include <vector>

namespace vantrel::logo {

namespace files = platform::files;

namespace {

// A fixed trip count lets the cheap vectoriser of -O2 take the inner loop whole.
constexpr std::size_t flipChunk = 64;

inline void flipBytes(std::uint8_t* bytes, std::size_t count, std::uint8_t startingEntry) {
    // 255 - (c - S) in 8-bit arithmetic, chosen by mask rather than by branch.
    const auto mirror = static_cast<std::uint8_t>(255 + startingEntry);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t c = bytes[i];
        bytes[i] = c >= startingEntry ? static_cast<std::uint8_t>(mirror - c) : c;
    }
}

void writeHeaderBlock(files::RawFile& source, files::AtomicFile& target, std::uint8_t startingEntry) {
    std::array<std::uint8_t, headerBlockLength> header;
    source.readAt(0, header);
    header[startingEntryOffset] = startingEntry;
    header[startingEntryZeroOffset] = 0;
    target.write(header);
}

void writePixelBlocks(files::RawFile& source, files::AtomicFile& target, bool reverse,
                      const BlockOperation& flipBlock, std::span<std::uint8_t> block) {
    for (const std::uint64_t offset : blockOffsets) {
        source.readAt(offset, block);
        if (reverse) flipBlock(block);
        target.write(block);
    }
}

// What an old target holds past the logo survives, as it would under an overwrite in place.
void writeOldTargetTail(std::string_view targetDosPath, files::AtomicFile& target,
                        std::span<std::uint8_t> buffer) {
    if (!files::exists(targetDosPath) || files::length(targetDosPath) <= logoLength) return;
    files::RawFile oldTarget(targetDosPath, files::RawFile::Mode::Read);
    std::uint64_t offset = logoLength;
    while (const std::size_t count = oldTarget.readSomeAt(offset, buffer)) {
        target.write(buffer.first(count));
        offset += count;
    }
}

}  // namespace

bool passesLogoLengthTest(std::uintmax_t length) { return length == logoLength; }

bool passesLogoLengthTest(std::string_view dosPath) {
    try {
        return passesLogoLengthTest(files::length(dosPath));
    } catch (const platform::Failure&) {
        return false;
    }
}

// Run-time choice of the widest vectors the processor has.
#ifndef VANTREL_NO_TARGET_CLONES
[[gnu::target_clones("avx2", "default")]]
#endif
void flip(std::span<std::uint8_t> block,
                                                    std::uint8_t startingEntry) {
    std::uint8_t* bytes = block.data();
    const std::size_t whole = block.size() - block.size() % flipChunk;
    for (std::size_t i = 0; i < whole; i += flipChunk) flipBytes(bytes + i, flipChunk, startingEntry);
    flipBytes(bytes + whole, block.size() - whole, startingEntry);
}

void transformLogo(std::string_view sourceDosPath, std::string_view targetDosPath,
                   std::uint8_t startingEntry, bool reverse, const BlockOperation& flipBlock) {
    // The source first: when it cannot be opened, the target is not even created.
    files::RawFile source(sourceDosPath, files::RawFile::Mode::Read);
    files::AtomicFile target(targetDosPath, files::AtomicFile::ClosedFolder::RewriteInPlace);
    writeHeaderBlock(source, target, startingEntry);
    std::vector<std::uint8_t> block(blockLength);
    writePixelBlocks(source, target, reverse, flipBlock, block);
    writeOldTargetTail(targetDosPath, target, block);
    target.commit();
}

void transformLogo(std::string_view sourceDosPath, std::string_view targetDosPath,
                   std::uint8_t startingEntry, bool reverse) {
    transformLogo(sourceDosPath, targetDosPath, startingEntry, reverse,
                  [startingEntry](std::span<std::uint8_t> block) { flip(block, startingEntry); });
}

}  // namespace vantrel::logo
