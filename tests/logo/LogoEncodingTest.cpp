// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/bitmap/LogoEncoding.h"

#include <gtest/gtest.h>

namespace vantrel::logo {
namespace {

// Encodes a picture with a few marked pixels and one palette colour, then checks the resulting
// bytes at fixed offsets. Header numbers are read back low byte first, and the last byte is
// widened before its shift so that it cannot reach the sign bit of an int.
std::uint32_t u32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           std::uint32_t(bytes[offset + 3]) << 24;
}

TEST(LogoEncoding, WritesTheHeaderWindowsReadsAndRowsFromTheBottom) {
    LogoPicture picture;
    picture.palette[7] = {10, 20, 30};
    picture.pixels.front() = 7;  // top-left
    picture.pixels.back() = 9;   // bottom-right
    picture.startingEntry = 236;
    const std::vector<std::uint8_t> bytes = encodeLogo(picture);
    ASSERT_EQ(bytes.size(), logoLength);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(u32At(bytes, 2), logoLength);
    EXPECT_EQ(u32At(bytes, 10), headerBlockLength);
    EXPECT_EQ(u32At(bytes, 18), 320u);
    EXPECT_EQ(u32At(bytes, 22), 400u);
    EXPECT_EQ(bytes[28], 8);
    EXPECT_EQ(u32At(bytes, 30), 0u);
    EXPECT_EQ(u32At(bytes, 46), 256u);
    EXPECT_EQ(u32At(bytes, 50), 236u);
    EXPECT_EQ(bytes[paletteEntryOffset(7)], 30);  // blue, green, red
    EXPECT_EQ(bytes[paletteEntryOffset(7) + 2], 10);
    // Rows are stored bottom first, so the top-left pixel begins the last of 400 rows, 399 * 320 =
    // 127680 bytes into the pixels, and the bottom-right pixel ends the first row.
    EXPECT_EQ(bytes[headerBlockLength + 399 * 320], 7);
    EXPECT_EQ(bytes[headerBlockLength + 319], 9);
}

}  // namespace
}  // namespace vantrel::logo
