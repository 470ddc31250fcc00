// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Unsigned integers as on-disk layouts store them, at a byte offset that the caller has checked
// lies within `bytes`.
namespace platform {

namespace byte_order_detail {

// Reads unsigned integers of two, four or eight bytes from a byte span in either byte order. Two
// templates gather the bytes into 64 bits, and the named functions fix the width and narrow the
// result. Nothing here checks the offset against the span.
template <std::size_t Width>
constexpr std::uint64_t littleEndian(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::uint64_t value = 0;
    // Counts down from the last byte, the most significant, testing before it decrements so that
    // the unsigned index stops at 0. Bytes 34 12 give 0x12, then 0x1234.
    for (std::size_t i = Width; i-- > 0;) value = value << 8 | bytes[at + i];
    return value;
}

template <std::size_t Width>
constexpr std::uint64_t bigEndian(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::uint64_t value = 0;
    // The first byte is the most significant: 12 34 gives 0x1234.
    for (std::size_t i = 0; i < Width; ++i) value = value << 8 | bytes[at + i];
    return value;
}

}  // namespace byte_order_detail

constexpr std::uint16_t le16(std::span<const std::uint8_t> bytes, std::size_t at) {
    // The cast loses nothing, as two bytes fill at most 16 bits.
    return static_cast<std::uint16_t>(byte_order_detail::littleEndian<2>(bytes, at));
}
constexpr std::uint32_t le32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(byte_order_detail::littleEndian<4>(bytes, at));
}
constexpr std::uint64_t le64(std::span<const std::uint8_t> bytes, std::size_t at) {
    return byte_order_detail::littleEndian<8>(bytes, at);
}
constexpr std::uint16_t be16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(byte_order_detail::bigEndian<2>(bytes, at));
}
constexpr std::uint32_t be32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(byte_order_detail::bigEndian<4>(bytes, at));
}
constexpr std::uint64_t be64(std::span<const std::uint8_t> bytes, std::size_t at) {
    return byte_order_detail::bigEndian<8>(bytes, at);
}

}  // namespace platform
