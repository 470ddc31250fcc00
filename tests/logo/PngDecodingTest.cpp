// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/reading/PngDecoding.h"

#include "PngChunk.h"
#include "PngWriting.h"

#include <QBuffer>
#include <QColorSpace>
#include <QColor>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>

namespace vantrel::logo {
namespace {

constexpr std::int64_t plentyOfBytes = std::int64_t{64} << 20;

// Gradients under noise, in an odd size, so that the encoder picks every kind of row filter;
// the alpha varies too.
QImage noisyPicture(QImage::Format format, QSize size = {37, 29}) {
    QImage picture(size, QImage::Format_RGBA64);
    std::mt19937 random(11);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const auto noisy = [&](int base) {
                return std::uint16_t(std::clamp(base + int(random() % 4000), 0, 65535));
            };
            picture.setPixelColor(x, y,
                                  QColor::fromRgba64(noisy(x * 1700), noisy(y * 2200),
                                                     noisy((x + y) * 900), noisy(20000 + x * 1200)));
        }
    return picture.convertToFormat(format);
}

QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes;
}

QImage readByQt(const QByteArray& png) { return QImage::fromData(png, "PNG"); }

// The tall one has many more rows than are ever inflated ahead of the decoding.
TEST(PngDecoding, TruecolourPngsDecodeToQtsOwnPixelsAndFormat) {
    for (const QSize size : {QSize(37, 29), QSize(23, 701)}) {
        for (const QImage::Format format :
             {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGBX64, QImage::Format_RGBA64}) {
            SCOPED_TRACE(testing::Message()
                         << "format " << int(format) << ", " << size.height() << " rows");
            const QByteArray png = pngOf(noisyPicture(format, size));
            const QImage expected = readByQt(png);
            const std::optional<QImage> decoded = decodedTruecolourPng(png, plentyOfBytes);
            ASSERT_TRUE(decoded);
            EXPECT_EQ(decoded->format(), expected.format());
            EXPECT_EQ(decoded->convertToFormat(QImage::Format_RGBA64),
                      expected.convertToFormat(QImage::Format_RGBA64));
        }
    }
}

// Each filter alone, for each size of pixel, over noise that takes every branch of the predictors;
// the odd width leaves a last pixel that no wider load may run past.
TEST(PngDecoding, EveryRowFilterIsUndoneForEveryPixelSize) {
    std::mt19937 random(5);
    std::vector<Pixel> noise(61);
    for (Pixel& pixel : noise)
        for (int sample = 0; sample < 4; ++sample) pixel.push_back(int(random() % 65536));
    const Scene scene{[](int x, int y) { return (x * 7 + y * 13 + x * y) % 61; }, [](int y) { return y; }};
    for (const int colourType : {PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA})
        for (const int depth : {8, 16})
            for (const int filter :
                 {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH}) {
                SCOPED_TRACE(testing::Message() << "colour type " << colourType << ", " << depth
                                                << " bits, filter " << filter);
                std::vector<Pixel> pixels = noise;
                if (depth == 8)
                    for (Pixel& pixel : pixels)
                        for (int& sample : pixel) sample >>= 8;
                const QByteArray png =
                    pngByRows({37, 9}, {colourType, depth, PNG_INTERLACE_NONE, filter}, pixels, scene);
                const std::optional<QImage> decoded = decodedTruecolourPng(png, plentyOfBytes);
                ASSERT_TRUE(decoded);
                EXPECT_EQ(decoded->convertToFormat(QImage::Format_RGBA64),
                          readByQt(png).convertToFormat(QImage::Format_RGBA64));
            }
}

TEST(PngDecoding, OtherOrDamagedFilesAreLeftToQt) {
    const QByteArray whole = pngOf(noisyPicture(QImage::Format_RGB32));
    EXPECT_FALSE(decodedTruecolourPng(pngOf(noisyPicture(QImage::Format_Grayscale8)), plentyOfBytes));
    EXPECT_FALSE(decodedTruecolourPng(
        pngOf(noisyPicture(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8)),
        plentyOfBytes));
    EXPECT_FALSE(decodedTruecolourPng(whole.left(whole.size() / 2), plentyOfBytes));
    QByteArray flipped = whole;
    flipped[whole.size() / 2] = char(flipped[whole.size() / 2] ^ 0x10);
    EXPECT_FALSE(decodedTruecolourPng(flipped, plentyOfBytes));
    EXPECT_FALSE(decodedTruecolourPng(whole, 1000));
    EXPECT_FALSE(decodedTruecolourPng(QByteArray("\x89PNG\r\n\x1a\n"), plentyOfBytes));
}

// The PNG's first image data chunk: where it starts and its data.
struct ImageDataChunk {
    qsizetype start;
    QByteArray data;
};

ImageDataChunk firstImageData(const QByteArray& png) {
    const qsizetype start = png.indexOf("IDAT") - 4;
    const auto length = qsizetype(std::uint8_t(png[start]) << 24 | std::uint8_t(png[start + 1]) << 16 |
                                  std::uint8_t(png[start + 2]) << 8 | std::uint8_t(png[start + 3]));
    return {start, png.mid(start + 8, length)};
}

// The PNG with `chunks` in place of its first image data chunk.
QByteArray withFirstImageDataReplaced(const QByteArray& png, const QByteArray& chunks) {
    const ImageDataChunk idat = firstImageData(png);
    return png.left(idat.start) + chunks + png.mid(idat.start + 12 + idat.data.size());
}

// The PNG's one image data chunk split in two, with a text chunk between them.
QByteArray withImageDataApart(const QByteArray& png) {
    const QByteArray data = firstImageData(png).data;
    return withFirstImageDataReplaced(png, pngChunk("IDAT", data.left(data.size() / 2)) +
                                               pngChunk("tEXt", "Comment\0between") +
                                               pngChunk("IDAT", data.mid(data.size() / 2)));
}

// The PNG with its header claiming `height` rows.
QByteArray withHeight(const QByteArray& png, int height) {
    constexpr qsizetype headerData = 16, headerChunk = 25;
    QByteArray header = png.mid(headerData, 13);
    for (int i = 0; i < 4; ++i) header[4 + i] = char((height >> (24 - 8 * i)) & 0xff);
    return png.left(8) + pngChunk("IHDR", header) + png.mid(8 + headerChunk);
}

// The PNG with a byte of its compressed pixels changed, under a checksum that holds; or with only
// the checksum changed.
QByteArray withImageDataDamaged(const QByteArray& png, bool checksumOnly) {
    QByteArray data = firstImageData(png).data;
    if (checksumOnly) {
        QByteArray chunk = pngChunk("IDAT", data);
        chunk.back() = char(chunk.back() ^ 0x55);
        return withFirstImageDataReplaced(png, chunk);
    }
    data[data.size() / 2] = char(data[data.size() / 2] ^ 0x55);
    return withFirstImageDataReplaced(png, pngChunk("IDAT", data));
}

// Image data that is not the picture the header claims, under checksums that hold; and image data
// whole but for its chunk's checksum, which Qt's reader refuses too.
TEST(PngDecoding, ImageDataThatEndsEarlyRunsOnOrIsDamagedIsLeftToQt) {
    const QByteArray png = pngOf(noisyPicture(QImage::Format_ARGB32));
    ASSERT_TRUE(decodedTruecolourPng(png, plentyOfBytes));
    const std::pair<const char*, QByteArray> cases[] = {{"ends early", withHeight(png, 30)},
                                                        {"runs on", withHeight(png, 28)},
                                                        {"damaged", withImageDataDamaged(png, false)},
                                                        {"checksum", withImageDataDamaged(png, true)}};
    for (const auto& [what, changed] : cases) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(decodedTruecolourPng(changed, plentyOfBytes));
    }
}

// Qt and ImageMagick refuse image data chunks apart; Qt converts a profiled picture to sRGB.
TEST(PngDecoding, ImageDataApartAndColourProfilesAreLeftToQt) {
    const QByteArray png = pngOf(noisyPicture(QImage::Format_RGB32));
    ASSERT_TRUE(decodedTruecolourPng(png, plentyOfBytes));
    const QByteArray apart = withImageDataApart(png);
    EXPECT_TRUE(readByQt(apart).isNull());
    EXPECT_FALSE(decodedTruecolourPng(apart, plentyOfBytes));
    QImage profiled = noisyPicture(QImage::Format_RGB32);
    profiled.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    EXPECT_FALSE(decodedTruecolourPng(pngOf(profiled), plentyOfBytes));
    // The gamma and primaries that image tools write beside sRGB pixels are sRGB; another gamma
    // is not.
    const qsizetype afterHeader = 8 + 25;
    const QByteArray srgbLike = png.left(afterHeader) + pngChunk("gAMA", QByteArray::fromHex("0000b18f")) +
                                pngChunk("cHRM", QByteArray::fromHex("00007a2600008084"
                                                                     "0000fa00000080e8"
                                                                     "000075300000ea60"
                                                                     "00003a9800001770")) +
                                png.mid(afterHeader);
    EXPECT_TRUE(decodedTruecolourPng(srgbLike, plentyOfBytes));
    const QByteArray otherGamma =
        png.left(afterHeader) + pngChunk("gAMA", QByteArray::fromHex("00008000")) + png.mid(afterHeader);
    EXPECT_FALSE(decodedTruecolourPng(otherGamma, plentyOfBytes));
}

// Address space in use now, from the kernel's count of this process's pages.
rlim_t addressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * rlim_t(::sysconf(_SC_PAGESIZE));
}

// Room for the compressed data, not for the 64 MB of inflated rows and picture; exits 0 when the decoder
// gave the picture up rather than failing.
[[noreturn]] void decodeWithLittleAddressSpace(const QByteArray& png) {
    const rlim_t limit = addressSpaceInUse() + (rlim_t{24} << 20);
    const rlimit bound{limit, limit};
    ::setrlimit(RLIMIT_AS, &bound);
    std::_Exit(decodedTruecolourPng(png, std::int64_t{1} << 30) ? 1 : 0);
}

// A buffer the system cannot map leaves the picture to Qt instead of failing the conversion.
TEST(PngDecodingDeathTest, ABufferThatCannotBeMappedLeavesThePictureToQt) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's runtime needs more address space than the limit leaves";
#endif
    QImage large(4000, 4000, QImage::Format_RGB32);
    large.fill(QColor(30, 120, 200));
    const QByteArray png = pngOf(large);
    large = QImage();
    EXPECT_EXIT(decodeWithLittleAddressSpace(png), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vantrel::logo
