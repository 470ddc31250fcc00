// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/bitmap/LogoBitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vantrel::logo {
namespace {

// Checks flip against a plain per-byte formula: values below the starting entry S stay, and values
// from S to 255 are mirrored within that range, so c becomes 255 - (c - S). Fixed examples come
// first, then every S over a set of lengths, then a double application that must cancel out. The
// formula is written out separately here so that the expected bytes do not depend on flip itself.
std::uint8_t mirroredByDefinition(int c, int startingEntry) {
    return static_cast<std::uint8_t>(c >= startingEntry ? 255 - (c - startingEntry) : c);
}

std::vector<std::uint8_t> everyByteValue() {
    std::vector<std::uint8_t> bytes(256);
    for (int c = 0; c < 256; ++c) bytes[c] = static_cast<std::uint8_t>(c);
    return bytes;
}

struct FlipExample {
    std::uint8_t startingEntry;
    std::uint8_t before;
    std::uint8_t after;
};

TEST(Flip, WorkedExamples) {
    const FlipExample examples[] = {
        {236, 0, 0},     {236, 235, 235}, {236, 236, 255}, {236, 237, 254},
        {236, 245, 246}, {236, 246, 245}, {236, 255, 236}, {250, 252, 253},
        {255, 255, 255}, {1, 0, 0},       {1, 1, 255},     {1, 128, 128},
    };
    for (const FlipExample& example : examples) {
        std::uint8_t byte = example.before;
        flip({&byte, 1}, example.startingEntry);
        EXPECT_EQ(byte, example.after)
            << "S=" << int(example.startingEntry) << " byte=" << int(example.before);
    }
}

// Lengths around the vector width and a misaligned start reach both the vector loop and the
// byte-wise remainder; the guard bytes around the block must stay.
TEST(Flip, FollowsTheDefinitionForEveryStartingEntryAndLength) {
    const std::size_t lengths[] = {0, 1, 31, 63, 64, 65, 200, 1000, blockLength};
    constexpr std::uint8_t guard = 0xA5;
    for (int startingEntry = 0; startingEntry < 256; ++startingEntry) {
        for (const std::size_t length : lengths) {
            std::vector<std::uint8_t> bytes{guard};
            // As 7 is odd, i * 7 modulo 256 takes each byte value once per 256 positions, so
            // longer blocks hold values on both sides of the starting entry.
            for (std::size_t i = 0; i < length; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7));
            bytes.push_back(guard);
            // The span starts one byte into the vector, which gives the odd start address and
            // keeps both guards outside the range flip may write.
            flip(std::span(bytes).subspan(1, length), static_cast<std::uint8_t>(startingEntry));
            ASSERT_EQ(bytes.front(), guard);
            ASSERT_EQ(bytes.back(), guard);
            for (std::size_t i = 0; i < length; ++i)
                ASSERT_EQ(bytes[i + 1],
                          mirroredByDefinition(static_cast<std::uint8_t>(i * 7), startingEntry))
                    << "S=" << startingEntry << " length=" << length << " at " << i;
        }
    }
}

TEST(Flip, TwiceRestoresEveryByteForEveryStartingEntry) {
    const std::vector<std::uint8_t> original = everyByteValue();
    // A mirrored value stays within S to 255, so the second pass mirrors it back: with S = 236,
    // 240 becomes 251 and then 240 again.
    for (int startingEntry = 1; startingEntry < 256; ++startingEntry) {
        std::vector<std::uint8_t> bytes = original;
        flip(bytes, static_cast<std::uint8_t>(startingEntry));
        flip(bytes, static_cast<std::uint8_t>(startingEntry));
        EXPECT_EQ(bytes, original) << "S=" << startingEntry;
    }
}

TEST(Flip, LastEntryAloneChangesNothingAndFirstEntryMirrorsAllButZero) {
    std::vector<std::uint8_t> bytes = everyByteValue();
    flip(bytes, 255);
    EXPECT_EQ(bytes, everyByteValue());

    // The bytes are still 0 to 255 in order after the call with 255, so index and old value agree.
    // With S = 1 the formula reduces to 256 - c: 1 becomes 255 and 128 stays.
    flip(bytes, 1);
    EXPECT_EQ(bytes[0], 0);
    for (int c = 1; c < 256; ++c) EXPECT_EQ(bytes[c], 256 - c) << "byte=" << c;
}

TEST(LogoLengthTest, AcceptsExactlyTheLogoLength) {
    // The explicit integer type selects the overload that takes a length; another one takes a
    // path.
    EXPECT_TRUE(passesLogoLengthTest(std::uintmax_t{129078}));
    for (const std::uintmax_t length : {0u, 129077u, 129079u, 2u * 129078u})
        EXPECT_FALSE(passesLogoLengthTest(length)) << length;
}

}  // namespace
}  // namespace vantrel::logo
