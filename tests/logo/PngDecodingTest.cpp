#include "vantrel/logo/PngDecoding.h"

#include <QBuffer>
#include <QColor>

#include <gtest/gtest.h>

#include <random>

namespace vantrel::logo {
namespace {

constexpr std::int64_t plentyOfBytes = std::int64_t{64} << 20;

// Gradients under noise, in an odd size, so that the encoder picks every kind of row filter;
// the alpha varies too.
QImage noisyPicture(QImage::Format format) {
    QImage picture(37, 29, QImage::Format_RGBA64);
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

TEST(PngDecoding, TruecolourPngsDecodeToQtsOwnPixelsAndFormat) {
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGBX64, QImage::Format_RGBA64}) {
        SCOPED_TRACE(testing::Message() << "format " << int(format));
        const QByteArray png = pngOf(noisyPicture(format));
        const QImage expected = readByQt(png);
        const std::optional<QImage> decoded = decodedTruecolourPng(png, plentyOfBytes);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->format(), expected.format());
        EXPECT_EQ(decoded->convertToFormat(QImage::Format_RGBA64),
                  expected.convertToFormat(QImage::Format_RGBA64));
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

}  // namespace
}  // namespace vantrel::logo
