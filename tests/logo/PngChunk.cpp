// SPDX-License-Identifier: GPL-3.0-or-later
#include "PngChunk.h"

#include <isa-l/crc.h>

#include <cstdint>

namespace vantrel::logo {

// Joins length, type, data and checksum, both numbers big-endian. The length counts the data
// alone, the checksum covers type and data; empty data therefore gives a valid chunk of 12 bytes
// for a four-letter type.
QByteArray pngChunk(const char* type, const QByteArray& data) {
    QByteArray bytes;
    const auto u32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(char((v >> shift) & 0xff));
    };
    u32(std::uint32_t(data.size()));
    const QByteArray body = QByteArray(type) + data;
    bytes += body;
    u32(crc32_gzip_refl(0, reinterpret_cast<const unsigned char*>(body.data()),
                        std::uint64_t(body.size())));
    return bytes;
}

}  // namespace vantrel::logo
