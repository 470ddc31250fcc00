// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/ByteOrder.h"

#include <array>
#include <gtest/gtest.h>

namespace {

// Bytes above 0x7f catch a reader that widens through a signed char.
TEST(ByteOrderTest, EachWidthReadsItsBytesInItsOrderAtTheOffset) {
    constexpr std::array<std::uint8_t, 9> bytes = {0x00, 0x81, 0x92, 0xa3, 0xb4, 0xc5, 0xd6, 0xe7, 0xf8};
    EXPECT_EQ(platform::le16(bytes, 1), 0x9281u);
    EXPECT_EQ(platform::le32(bytes, 1), 0xb4a39281u);
    EXPECT_EQ(platform::le64(bytes, 1), 0xf8e7d6c5b4a39281u);
    EXPECT_EQ(platform::be16(bytes, 1), 0x8192u);
    EXPECT_EQ(platform::be32(bytes, 1), 0x8192a3b4u);
    EXPECT_EQ(platform::be64(bytes, 1), 0x8192a3b4c5d6e7f8u);
}

}  // namespace
