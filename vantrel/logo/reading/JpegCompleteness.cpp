// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/reading/JpegCompleteness.h"

#include <cstdint>

namespace vantrel::logo {

namespace {

constexpr unsigned char markerStart = 0xff;
constexpr unsigned char startOfImage = 0xd8;
constexpr unsigned char endOfImage = 0xd9;
constexpr unsigned char startOfScan = 0xda;

bool isRestart(unsigned char marker) { return marker >= 0xd0 && marker <= 0xd7; }

// After a start of scan: the index of the next marker that is not part of the entropy-coded data
// (stuffed zeros and restart markers are), or `size`.
std::size_t afterScan(const unsigned char* bytes, std::size_t at, std::size_t size) {
    for (; at + 1 < size; ++at) {
        if (bytes[at] != markerStart) continue;
        const unsigned char next = bytes[at + 1];
        if (next != 0 && next != markerStart && !isRestart(next)) return at;
    }
    return size;
}

}  // namespace

// Walks the segments from the start of image: every segment but a scan says its length, and a
// scan runs to the next marker.
bool jpegReachesItsEnd(QByteArrayView file) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    const auto size = std::size_t(file.size());
    if (size < 2 || bytes[0] != markerStart || bytes[1] != startOfImage) return true;
    std::size_t at = 2;
    while (at + 1 < size) {
        if (bytes[at] != markerStart) return true;  // damaged: left to the decoder
        const unsigned char marker = bytes[at + 1];
        if (marker == markerStart) {
            ++at;  // fill bytes
            continue;
        }
        if (marker == endOfImage) return true;
        if (isRestart(marker) || marker == 0x01) {
            at += 2;
            continue;
        }
        if (at + 4 > size) return false;
        const std::size_t length = std::size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        at += 2 + length;
        if (marker == startOfScan) at = afterScan(bytes, at, size);
    }
    return false;
}

}  // namespace vantrel::logo
