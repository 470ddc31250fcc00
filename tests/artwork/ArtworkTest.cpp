// SPDX-License-Identifier: GPL-3.0-or-later
// Checks the generated pictures byte by byte, the way Windows 95 and the animation maker read them.
#include "ChildProcess.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads the whole file in binary mode. A missing file gives an empty vector, not an error; the
// size assertions in the bitmap and icon tests turn that into a failure.
Bytes readArtwork(const std::string& name) {
    std::ifstream file(std::filesystem::path(VANTREL_ARTWORK_DIR) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Reads two bytes, low byte first: 36 04 gives 0x0436 = 1078. An offset past the end throws
// through at() and fails the test.
std::uint32_t u16(const Bytes& bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

// Joins two halves, the low one first. As u16 returns an unsigned value, a high half of 0x8000 or
// more can be shifted without overflowing an int.
std::uint32_t u32(const Bytes& bytes, std::size_t offset) {
    return u16(bytes, offset) | u16(bytes, offset + 2) << 16;
}

// What a bitmap's header must say. The length is that of the whole file: headers, palette and
// padded rows.
struct BitmapShape {
    std::string name;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t bitsPerPixel;
    std::size_t length;
};

// GoogleTest finds this by its name and argument type and prints the file name for a parameter,
// where it would otherwise dump the struct's bytes.
void PrintTo(const BitmapShape& shape, std::ostream* out) { *out << shape.name; }

class GeneratedBitmap : public testing::TestWithParam<BitmapShape> {};

TEST_P(GeneratedBitmap, HasTheHeaderOfItsShapeAndAFullPalette) {
    const auto& shape = GetParam();
    const Bytes bytes = readArtwork(shape.name);
    // Asserted, not just expected, because the lines below index the bytes without a range check.
    ASSERT_EQ(bytes.size(), shape.length);
    // 8 bits give 256 colours and 4 bits give 16.
    const std::uint32_t colours = 1u << shape.bitsPerPixel;
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(u32(bytes, 2), shape.length);
    // The pixels follow the headers and a full palette: 54 + 1024 = 1078 at 8 bits, 54 + 64 = 118
    // at 4 bits.
    EXPECT_EQ(u32(bytes, 10), 14 + 40 + 4 * colours);
    EXPECT_EQ(u32(bytes, 14), 40u);
    EXPECT_EQ(u32(bytes, 18), shape.width);
    EXPECT_EQ(u32(bytes, 22), shape.height);  // positive: rows stored bottom-up
    EXPECT_EQ(u16(bytes, 26), 1u);
    EXPECT_EQ(u16(bytes, 28), shape.bitsPerPixel);
    EXPECT_EQ(u32(bytes, 30), 0u);  // BI_RGB
    // A count of 0 also means the full number of colours for the depth.
    EXPECT_TRUE(u32(bytes, 46) == colours || u32(bytes, 46) == 0);
    EXPECT_EQ(u32(bytes, 50), 0u);  // no important colours until the animation maker sets them
}

// Rows are padded to a multiple of four bytes. The 8-bit widths need no padding, so 320 x 400
// gives 1078 + 128000 = 129078. At 4 bits, 115 pixels take 58 bytes, padded to 60.
INSTANTIATE_TEST_SUITE_P(Artwork, GeneratedBitmap,
                         testing::Values(BitmapShape{"logow.sys", 320, 400, 8, 129078},
                                         BitmapShape{"logos.sys", 320, 400, 8, 129078},
                                         BitmapShape{"newoff.bmp", 320, 400, 8, 129078},
                                         BitmapShape{"97st.bmp", 320, 400, 8, 129078},
                                         BitmapShape{"splash.bmp", 400, 300, 8, 1078 + 400 * 300},
                                         BitmapShape{"vantrel.bmp", 32, 32, 8, 1078 + 32 * 32},
                                         BitmapShape{"install.bmp", 32, 32, 8, 1078 + 32 * 32},
                                         BitmapShape{"setup.bmp", 115, 190, 4, 118 + 60 * 190}));

constexpr int logoWidth = 320;
constexpr int logoHeight = 400;
// The run goes on to 255, which makes 20 entries.
constexpr int firstCycled = 236;

// Cuts the pixels into rows in file order, so row 0 is the bottom of the picture. The rows have no
// padding to skip, as 320 is a multiple of four.
std::vector<Bytes> logoRows(const Bytes& bytes) {
    std::vector<Bytes> rows;
    for (int row = 0; row < logoHeight; ++row) {
        const auto start = bytes.begin() + 1078 + row * logoWidth;
        rows.emplace_back(start, start + logoWidth);
    }
    return rows;
}

// An index is one byte, so only the lower end of the run needs a check.
bool usesCycledEntry(const Bytes& row) {
    return std::any_of(row.begin(), row.end(), [](std::uint8_t index) { return index >= firstCycled; });
}

TEST(StartupSample, OnlyItsBandUsesTheCycledRunAndStepsThroughIt) {
    const auto rows = logoRows(readArtwork("97st.bmp"));
    std::vector<int> bandRows;
    for (int row = 0; row < logoHeight; ++row)
        if (usesCycledEntry(rows[static_cast<std::size_t>(row)])) bandRows.push_back(row);
    ASSERT_FALSE(bandRows.empty());
    // The row numbers are collected in rising order, so their span equals their count only when
    // there is no gap: 10, 11, 13 span 4 rows but count 3.
    EXPECT_EQ(bandRows.back() - bandRows.front() + 1, static_cast<int>(bandRows.size()))
        << "band not one block";
    const Bytes& band = rows[static_cast<std::size_t>(bandRows.front())];
    // With all the band's rows alike, following the pixels of one is enough.
    for (const int row : bandRows)
        EXPECT_EQ(rows[static_cast<std::size_t>(row)], band) << "band row " << row;
    std::set<int> used;
    for (int x = 0; x < logoWidth; ++x) {
        const int index = band[static_cast<std::size_t>(x)];
        ASSERT_GE(index, firstCycled) << "band pixel " << x;
        used.insert(index);
        // The first pixel has no left neighbour and is compared with itself.
        const int previous = x > 0 ? band[static_cast<std::size_t>(x - 1)] : index;
        // Along the row an index may stay or rise by one, and 255 is followed by 236. A turn of
        // the run then looks like the band moving along.
        const int next = previous == 255 ? firstCycled : previous + 1;
        EXPECT_TRUE(index == previous || index == next) << "band jumps at " << x;
    }
    // The indices all lie from 236 to 255, so 20 different ones means that each entry of the run
    // is used.
    EXPECT_EQ(used.size(), 20u);
}

// The palette stores blue, green, red, so the weights come in that order. They add up to 1000,
// which keeps the result between 0 for black and 255 for white.
int luminance(const Bytes& bmp, std::uint8_t index) {
    const std::size_t entry = 54 + 4u * index;
    return (bmp[entry] * 114 + bmp[entry + 1] * 587 + bmp[entry + 2] * 299) / 1000;
}

// The splash window draws its black version label and the icon over this corner.
TEST(SplashPicture, IsLightWhereTheVersionLabelAndTheIconSit) {
    const Bytes bytes = readArtwork("splash.bmp");
    ASSERT_EQ(bytes.size(), 1078u + 400 * 300);
    // Starts at the highest possible value, so the first pixel can only keep or lower it.
    int darkest = 255;
    // y counts from the top while the file stores the bottom row first, hence 299 - y. The point
    // (16, 24) is read at 1078 + 275 * 400 + 16 = 111094.
    for (int y = 24; y < 72; ++y)
        for (int x = 16; x < 121; ++x)
            darkest = std::min(
                darkest, luminance(bytes, bytes[1078 + static_cast<std::size_t>((299 - y) * 400 + x)]));
    EXPECT_GT(darkest, 200);
}

class GeneratedIcon : public testing::TestWithParam<std::string> {};

TEST_P(GeneratedIcon, HoldsOne32By32ImageOf256ColoursWithAMask) {
    const Bytes bytes = readArtwork(GetParam());
    // The mask comes after the 6-byte directory with its one 16-byte entry, the 40-byte header,
    // 256 palette entries and 1024 pixels, at 2110. Its 32 rows of 32 bits take 4 bytes each, so
    // the file has 2238 bytes.
    constexpr std::size_t maskOffset = 22 + 40 + 1024 + 32 * 32;
    ASSERT_EQ(bytes.size(), maskOffset + 32 * 4);
    EXPECT_EQ(u16(bytes, 2), 1u);  // icon
    EXPECT_EQ(u16(bytes, 4), 1u);  // one image
    EXPECT_EQ(bytes[6], 32);
    EXPECT_EQ(bytes[7], 32);
    EXPECT_EQ(u16(bytes, 12), 8u);
    // The directory entry gives the image's length and then its offset: all that follows the first
    // 22 bytes.
    EXPECT_EQ(u32(bytes, 14), bytes.size() - 22);
    EXPECT_EQ(u32(bytes, 18), 22u);
    EXPECT_EQ(u32(bytes, 22), 40u);
    EXPECT_EQ(u32(bytes, 30), 64u);  // colour rows and mask rows
    // A set mask bit leaves the background showing. The mask must therefore be neither all zeros
    // nor all ones.
    const Bytes mask(bytes.begin() + maskOffset, bytes.end());
    EXPECT_TRUE(std::any_of(mask.begin(), mask.end(), [](std::uint8_t b) { return b != 0; }))
        << "no transparency";
    EXPECT_TRUE(std::any_of(mask.begin(), mask.end(), [](std::uint8_t b) { return b != 0xFF; }))
        << "all transparent";
}

INSTANTIATE_TEST_SUITE_P(Artwork, GeneratedIcon, testing::Values("vantrel.ico", "install.ico"));

// PNG stores numbers high byte first, the reverse of the bitmaps: 00 00 01 00 is 256.
std::uint32_t bigEndian32(const Bytes& bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(bytes.at(offset) << 24 | bytes.at(offset + 1) << 16 |
                                      bytes.at(offset + 2) << 8 | bytes.at(offset + 3));
}

class DesktopIcon : public testing::TestWithParam<int> {};

// A missing or unreadable file gives a null image, not an exception.
QImage desktopIcon(int size) {
    return QImage(QString::fromStdString(std::string(VANTREL_ARTWORK_DIR) + "/vantrel-" +
                                         std::to_string(size) + ".png"));
}

// The icon theme's copies of the program icon: truecolour PNG with alpha, transparent around the
// monitor's stand and opaque on its screen.
TEST_P(DesktopIcon, IsASquarePngWithAlphaOfItsSize) {
    const int size = GetParam();
    const Bytes bytes = readArtwork("vantrel-" + std::to_string(size) + ".png");
    const Bytes signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The signature takes 8 bytes and the IHDR chunk 25, so a longer file has all the header bytes
    // read below and something after them.
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), bytes.begin()));
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
    EXPECT_EQ(bigEndian32(bytes, 16), static_cast<std::uint32_t>(size));
    EXPECT_EQ(bigEndian32(bytes, 20), static_cast<std::uint32_t>(size));
    // Byte 25 is the header's colour type, after the width at 16, the height at 20 and the bit
    // depth at 24.
    EXPECT_EQ(bytes[25], 6) << "truecolour with alpha";
    const QImage icon = desktopIcon(size);
    ASSERT_FALSE(icon.isNull());
    // The bottom left corner lies beside the stand; the point halfway across and a third of the
    // way down lies on the screen.
    EXPECT_EQ(qAlpha(icon.pixel(0, size - 1)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 3)), 255);
}

INSTANTIATE_TEST_SUITE_P(Artwork, DesktopIcon, testing::Values(16, 22, 24, 32, 48, 64, 128, 256));

// An icon scaled up from 32 pixels repeats the 32-pixel sky's steps; drawn at its size, the sky's
// gradient has a step for each row.
TEST(DesktopIcon, LargeSizesAreDrawnAtTheirSizeNotScaledUp) {
    const auto skySteps = [](const QImage& icon) {
        const int column = icon.width() / 2;
        std::set<QRgb> colours;
        // The bounds are given in 32nds of the height so that the same part of the drawing is read
        // at each size: rows 6 to 18 at 32 pixels, 48 to 151 at 256.
        for (int y = icon.height() * 6 / 32; y < icon.height() * 19 / 32; ++y)
            colours.insert(icon.pixel(column, y));
        return colours.size();
    };
    // Repeated rows add no new colours, so an enlarged copy would have just this many. If it were
    // 13, the 64-pixel icon would need more than 13 * 64 / 48 = 17 of the 26 it has rows for.
    const std::size_t small = skySteps(desktopIcon(32));
    for (const int size : {64, 128, 256})
        EXPECT_GT(skySteps(desktopIcon(size)), small * size / 48) << size;
}

TEST(DesktopIcon, ScalableCopyIsAnSvgOfTheSameDesign) {
    const Bytes bytes = readArtwork("vantrel.svg");
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("<svg"), std::string::npos);
    EXPECT_NE(text.find("viewBox=\"0 0 32 32\""), std::string::npos);
    EXPECT_NE(text.find("<title>Vantrel 32</title>"), std::string::npos);
}

// Drawn by librsvg, as the desktop draws the scalable icon, it shows what the sized ones show; only
// the edges of its round shapes, smoothed, may differ.
TEST(DesktopIcon, ScalableCopyDrawsAsTheSizedOnes) {
    const Sandbox sandbox;
    for (const int size : {32, 64, 256}) {
        const std::filesystem::path drawn = sandbox.work() / ("drawn-" + std::to_string(size) + ".png");
        const ChildResult result =
            runChild({"rsvg-convert",
                      {"--width", std::to_string(size), "--height", std::to_string(size), "--output",
                       drawn.string(), std::string(VANTREL_ARTWORK_DIR) + "/vantrel.svg"}});
        ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
        // Both images are brought to the same format, so that colour and alpha are compared on the
        // same terms.
        const QImage scalable =
            QImage(QString::fromStdString(drawn.string())).convertToFormat(QImage::Format_ARGB32);
        const QImage sized = desktopIcon(size).convertToFormat(QImage::Format_ARGB32);
        // The loop reads both images at the same points, so their sizes must agree first.
        ASSERT_EQ(scalable.size(), sized.size());
        int differing = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QRgb a = scalable.pixel(x, y), b = sized.pixel(x, y);
                // A pixel counts once, when its largest difference in red, green, blue or alpha is
                // over 32.
                differing +=
                    std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))}) > 32;
            }
        // Just under a fiftieth of the pixels may differ: at most 19 at 32 pixels, 80 at 64 and
        // 1309 at 256.
        EXPECT_LT(differing, size * size / 50) << size;
    }
}

}  // namespace
