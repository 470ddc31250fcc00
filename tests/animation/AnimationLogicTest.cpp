// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/animation/ClassicNumbers.h"
#include "vantrel/animation/PaletteRotation.h"
#include "vantrel/animation/StartingEntry.h"
#include "vantrel/animation/Stretch.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace vantrel::animation {
namespace {

// Checks the animation's logic without opening a window: number parsing and rounding, the starting
// entry taken from typed or stored text, the rotation of palette entries in a logo header, and the
// stretching of pictures to a shown size. Most tests run tables of inputs with expected results.
// The rotation tests compare headers before and after, relying on a sample whose entries all
// differ, and the stretch tests work on small buffers with padded lines.
TEST(ClassicNumbers, ValReadsTheLeadingNumberIgnoringBlanksAnywhere) {
    struct Case {
        const char* text;
        double expected;
    };
    // Blanks vanish even between digits, so "4 2" is 42, and d serves as an exponent letter like
    // e. An exponent without digits is dropped, leaving 1 for "1e"; text with no leading number
    // gives 0, not an error.
    for (const Case c :
         {Case{"42", 42},   Case{"  42xyz", 42}, Case{"4 2", 42},  Case{"\t-3.25abc", -3.25},
          Case{"1e2", 100}, Case{"1E+2", 100},   Case{"2d2", 200}, Case{"25e-1", 2.5},
          Case{"1e", 1},    Case{"1e+", 1},      Case{".5", 0.5},  Case{"-.5", -0.5},
          Case{"+7", 7},    Case{"12.", 12},     Case{"1,5", 1},   Case{"abc", 0},
          Case{"", 0},      Case{"-", 0},        Case{".", 0},     Case{"e5", 0},
          Case{"x12", 0}})
        EXPECT_EQ(val(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(val("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(val("-1e400"), -std::numeric_limits<double>::infinity());
}

TEST(ClassicNumbers, WholeTextNumberAcceptsBlanksAtTheEndsOnly) {
    EXPECT_EQ(wholeTextNumber(" 237 "), 237.0);
    EXPECT_EQ(wholeTextNumber("-1.5"), -1.5);
    EXPECT_EQ(wholeTextNumber("1e2"), 100.0);
    // Stricter than val: "12abc" is refused instead of read as 12, and empty text yields no value,
    // which keeps it distinct from a real 0.
    for (const char* notANumber : {"", "  ", "abc", "12abc", "1 2", "e5", "-", "1e"})
        EXPECT_EQ(wholeTextNumber(notANumber), std::nullopt) << '"' << notANumber << '"';
}

TEST(ClassicNumbers, StrPutsABlankWhereTheMinusWouldStand) {
    EXPECT_EQ(str(237), " 237");
    EXPECT_EQ(str(0), " 0");
    EXPECT_EQ(str(-7), "-7");
}

TEST(ClassicNumbers, RoundingTakesAHalfToTheEvenNeighbour) {
    struct Case {
        double number, expected;
    };
    // 12.5 is equally far from 12 and 13 and goes to the even 12, while 13.5 goes up to 14.
    // Negative halves follow the same rule, so -2.5 becomes -2 and -3.5 becomes -4.
    for (const Case c : {Case{0.5, 0}, Case{1.5, 2}, Case{2.5, 2}, Case{12.5, 12}, Case{13.5, 14},
                         Case{-2.5, -2}, Case{-3.5, -4}, Case{12.6, 13}, Case{12.4999, 12}, Case{7, 7}})
        EXPECT_EQ(roundHalfToEven(c.number), c.expected) << c.number;
    EXPECT_TRUE(std::isinf(roundHalfToEven(std::numeric_limits<double>::infinity())));
}

TEST(StartingEntry, TypedTextBecomesAnEntryOrNothing) {
    struct Case {
        const char* text;
        std::optional<int> expected;
    };
    // Negative numbers give 1 even when they would round to zero: "-0.2" is 1, yet "0.5" rounds to
    // 0 and gives nothing. The upper limit applies after rounding, so "255.4" is accepted as 255
    // while "255.5" becomes 256 and is refused.
    for (const Case c :
         {Case{"237", 237}, Case{" 237", 237}, Case{"abc", {}},    Case{"", {}},      Case{"-7", 1},
          Case{"-0.2", 1},  Case{"12.6", 13},  Case{"12.5", 12},   Case{"13.5", 14},  Case{"300", {}},
          Case{"256", {}},  Case{"255.5", {}}, Case{"255.4", 255}, Case{"1e2", 100},  Case{"  42xyz", 42},
          Case{"0", {}},    Case{"0.5", {}},   Case{"1.5", 2},     Case{"1e400", {}}, Case{"-1e400", 1}})
        EXPECT_EQ(typedStartingEntry(c.text), c.expected) << '"' << c.text << '"';
}

TEST(StartingEntry, StoredNumbersMoveIntoTheirRangeAndOthersGiveNothing) {
    struct Case {
        const char* text;
        int minimum, maximum;
        std::optional<int> expected;
    };
    // Out-of-range numbers are clamped here, unlike typed ones: "300" gives 255 and "0" gives 1.
    // Trailing letters make the whole text invalid, so "12abc" gives nothing although typed
    // "42xyz" is accepted.
    for (const Case c : {Case{"237", 1, 255, 237}, Case{" 42 ", 1, 255, 42}, Case{"0", 1, 255, 1},
                         Case{"-5", 1, 255, 1}, Case{"300", 1, 255, 255}, Case{"1e400", 1, 255, 255},
                         Case{"12.5", 1, 255, 12}, Case{"1e2", 1, 255, 100}, Case{"abc", 1, 255, {}},
                         Case{"", 1, 255, {}}, Case{"12abc", 1, 255, {}}, Case{"1", 0, 2, 1},
                         Case{"3", 0, 2, 2}, Case{"-1", 0, 2, 0}, Case{"2", 0, 2, 2}, Case{"x", 0, 2, {}}})
        EXPECT_EQ(storedWholeNumber(c.text, c.minimum, c.maximum), c.expected) << '"' << c.text << '"';
}

using Header = std::array<std::uint8_t, logo::headerBlockLength>;

// Every byte of the header distinct from its neighbours; palette entries told apart by all
// four of their bytes.
Header sampleHeader() {
    Header header{};
    // The i / 256 term keeps the pattern from repeating: 7 * 256 is a multiple of 256, so without
    // it bytes 256 apart, and with them entries 64 apart, would be equal, and a misplaced entry
    // could go unnoticed.
    for (std::size_t i = 0; i < header.size(); ++i) header[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    return header;
}

std::array<std::uint8_t, 4> entryOf(const Header& header, int entry) {
    // The cast wraps, so entry must lie in 0 to 255; 256 would silently read entry 0.
    const std::size_t at = logo::paletteEntryOffset(static_cast<std::uint8_t>(entry));
    return {header[at], header[at + 1], header[at + 2], header[at + 3]};
}

// The parameter is the first entry of the cycled run, which always extends to entry 255.
class PaletteRotation : public ::testing::TestWithParam<int> {};

TEST_P(PaletteRotation, OneTickMovesEachEntryOfTheRunByOne) {
    const int s = GetParam();
    const Header before = sampleHeader();
    Header forward = before;
    Header reverse = before;
    rotateCycledRun(forward, static_cast<std::uint8_t>(s), CycleDirection::Forward);
    rotateCycledRun(reverse, static_cast<std::uint8_t>(s), CycleDirection::Reverse);
    for (std::size_t i = 0; i < logo::paletteOffset; ++i) {
        ASSERT_EQ(forward[i], before[i]) << i;
        ASSERT_EQ(reverse[i], before[i]) << i;
    }
    for (int i = 0; i < s; ++i) {
        EXPECT_EQ(entryOf(forward, i), entryOf(before, i)) << i;
        EXPECT_EQ(entryOf(reverse, i), entryOf(before, i)) << i;
    }
    // With s = 236, forward moves old entry 237 into 236 and so on, and old 236 wraps round to
    // 255. Reverse is the mirror image: old 255 lands in 236 and the others move up by one.
    for (int i = s; i < 255; ++i) EXPECT_EQ(entryOf(forward, i), entryOf(before, i + 1)) << i;
    EXPECT_EQ(entryOf(forward, 255), entryOf(before, s));
    EXPECT_EQ(entryOf(reverse, s), entryOf(before, 255));
    for (int i = s + 1; i <= 255; ++i) EXPECT_EQ(entryOf(reverse, i), entryOf(before, i - 1)) << i;
}

TEST_P(PaletteRotation, TheRunComesBackAfterAsManyTicksAsItHasEntriesAndNotBefore) {
    const int s = GetParam();
    const int run = 256 - s;
    for (const CycleDirection direction : {CycleDirection::Forward, CycleDirection::Reverse}) {
        Header header = sampleHeader();
        for (int tick = 1; tick <= run; ++tick) {
            rotateCycledRun(header, static_cast<std::uint8_t>(s), direction);
            // The last tick is left out because it completes the cycle: with s = 236 the run has
            // 20 entries, so ticks 1 to 19 must differ and tick 20 must restore the header.
            if (tick < run) {
                ASSERT_NE(header, sampleHeader()) << "tick " << tick;
            }
        }
        EXPECT_EQ(header, sampleHeader());
    }
}

// 1 gives the longest run tested, 255 entries with only entry 0 fixed; 254 gives a run of two,
// where both directions make the same swap.
INSTANTIATE_TEST_SUITE_P(StartingEntries, PaletteRotation, ::testing::Values(1, 2, 128, 236, 254));

TEST(PaletteRotationAt255, ARunOfOneEntryStandsStill) {
    for (const CycleDirection direction : {CycleDirection::Forward, CycleDirection::Reverse}) {
        Header header = sampleHeader();
        rotateCycledRun(header, 255, direction);
        EXPECT_EQ(header, sampleHeader());
    }
}

TEST(Stretch, EachShownPixelSamplesThePictureUnderItsCentre) {
    struct Case {
        std::size_t picture;
        std::size_t shown;
    };
    // The expected position is (i + 0.5) * picture / shown, doubled above and below to stay in
    // integers. Three pixels shown as two sample 1 * 3 / 4 = 0 and 3 * 3 / 4 = 2.
    for (const Case c : {Case{320, 536}, Case{400, 400}, Case{1, 7}, Case{7, 1}, Case{2'100'000, 535},
                         Case{32767, 1}, Case{3, 2}}) {
        const std::vector<std::size_t> positions = samplePositions(c.picture, c.shown);
        ASSERT_EQ(positions.size(), c.shown);
        for (std::size_t i = 0; i < c.shown; ++i)
            ASSERT_EQ(positions[i], (2 * i + 1) * c.picture / (2 * c.shown)) << c.picture << " " << i;
    }
    EXPECT_TRUE(samplePositions(5, 0).empty());
}

TEST(Stretch, LengthsWhoseProductsOverflowStillSampleInsideThePicture) {
    // With a 64-bit size_t the plain product already wraps at i = 2, as 5 * 2^62 exceeds 2^64. The
    // expected values divide by 8 first, so they don't overflow themselves.
    const std::size_t huge = std::size_t{1} << 62;
    EXPECT_EQ(samplePositions(huge, 4),
              (std::vector<std::size_t>{huge / 8, 3 * (huge / 8), 5 * (huge / 8), 7 * (huge / 8)}));
    const std::size_t longest = std::numeric_limits<std::size_t>::max();
    for (const std::size_t position : samplePositions(longest, 1000)) ASSERT_LT(position, longest);
}

std::vector<std::uint32_t> pixelsOf(const std::vector<std::uint8_t>& bytes, std::size_t count) {
    std::vector<std::uint32_t> pixels(count);
    // Copying avoids alignment trouble and keeps native byte order; bytes must hold at least 4 *
    // count bytes, and line padding is counted as pixels too.
    std::memcpy(pixels.data(), bytes.data(), 4 * count);
    return pixels;
}

TEST(Stretch, IndicesAreLookedUpAndPaddingIsNeitherReadNorWritten) {
    // Two lines of two indices, each padded to four bytes; shown as three lines of four pixels,
    // each padded by one pixel that must stay as it was.
    const std::vector<std::uint8_t> picture{1, 2, 99, 99, 3, 4, 99, 99};
    Palette palette{};
    // Each index gets its own opaque grey, 2 becoming 0xFF020202, so a wrong lookup or a padding
    // index of 99 would show in the result.
    for (std::uint32_t i = 0; i < 256; ++i) palette[i] = 0xFF000000u | i * 0x010101u;
    std::vector<std::uint8_t> shown(3 * 20, 0xEE);
    // Each view lists data, width, height and bytes per line. Columns sample 0, 0, 1, 1 and lines
    // sample 0, 1, 1, which is why the second picture line appears twice below.
    stretchIndexed({picture.data(), 2, 2, 4}, palette, {shown.data(), 4, 3, 20});
    const std::uint32_t pad = 0xEEEEEEEEu;
    const auto c = [&palette](int index) { return palette[std::size_t(index)]; };
    EXPECT_EQ(pixelsOf(shown, 15),
              (std::vector<std::uint32_t>{c(1), c(1), c(2), c(2), pad, c(3), c(3), c(4), c(4), pad, c(3),
                                          c(3), c(4), c(4), pad}));
}

TEST(Stretch, ColoursAreCopiedAsTheyAre) {
    const std::uint32_t line[3] = {0xFF112233u, 0xFF445566u, 0xFF778899u};
    std::vector<std::uint8_t> picture(12);
    std::memcpy(picture.data(), line, sizeof line);
    std::vector<std::uint8_t> shown(4 * 2);
    // The single column samples 1 * 3 / 2 = 1, the middle pixel, and both shown lines sample the
    // picture's only line, so that colour appears twice.
    stretchColour({picture.data(), 3, 1, 12}, {shown.data(), 1, 2, 4});
    EXPECT_EQ(pixelsOf(shown, 2), (std::vector<std::uint32_t>{0xFF445566u, 0xFF445566u}));
    std::vector<std::uint8_t> untouched(4, 0xAB);
    stretchColour({picture.data(), 0, 0, 0}, {untouched.data(), 1, 1, 4});
    EXPECT_EQ(untouched, std::vector<std::uint8_t>(4, 0xAB)) << "an empty picture shows nothing";
}

}  // namespace
}  // namespace vantrel::animation
