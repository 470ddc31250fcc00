// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/LogoConversion.h"

#include "PngChunk.h"
#include "PngWriting.h"
#include "vantrel/logo/reading/PictureReading.h"
#include "vantrel/logo/reading/ReducedPngReading.h"

#include "Sandbox.h"
#include "platform/base/Failure.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QPainter>

#include <png.h>

#include <gtest/gtest.h>

#include <optional>

namespace vantrel::logo {
namespace {

namespace fs = std::filesystem;

// A 32nd of the program's limits, so that pictures of a 25th of the pixels go the ways that large
// ones go in the program: 3200 x 2400 pixels of 8 bits take 29 MiB to decode whole, beyond the
// 8 MiB past which a PNG is read reduced and within the budget; of 16 bits they take 59 MiB,
// beyond the budget.
constexpr ReadingLimits smallLimits{std::int64_t{32} << 20, std::int64_t{8} << 20};
constexpr QSize largest(3200, 2400);

// Quadrants: two colours, a checkerboard of black and white pixels, and every fourth row white.
const Scene quadrants{[](int x, int y) {
                          const bool right = x >= largest.width() / 2, lower = y >= largest.height() / 2;
                          if (!lower) return right ? 1 : 0;
                          return right ? (y % 4 == 0 ? 3 : 2) : ((x + y) % 2 == 0 ? 3 : 2);
                      },
                      [](int y) { return y < largest.height() / 2 ? 0 : 1 + y % 4; }};

// The same scene at 1/4, the checkerboard and the lines as the light they give.
QImage quadrantsMadeSmall() {
    QImage small(800, 600, QImage::Format_RGB32);
    QPainter painter(&small);
    painter.fillRect(0, 0, 400, 300, QColor(200, 40, 40));
    painter.fillRect(400, 0, 400, 300, QColor(30, 90, 220));
    painter.fillRect(0, 300, 400, 300, QColor(188, 188, 188));
    painter.fillRect(400, 300, 400, 300, QColor(137, 137, 137));
    return small;
}

// As a conversion asks the reader to shrink the picture.
SpareReduction spareFor(Fit fit) {
    return [fit](QSize claimed) { return spareReduction(claimed, fit, logoHeight); };
}

class ReducedPngReadingTest : public SandboxTest {
protected:
    QString written(const QByteArray& bytes, const char* name) {
        const fs::path file = sandbox.work() / name;
        writeFile(file, bytes.toStdString());
        return QString::fromStdString(file.string());
    }
    platform::Failure failureOf(const QString& file, const ReadingLimits& limits) {
        try {
            readPicture(file.toStdString(), spareFor(Fit::Contain), nullptr, limits);
        } catch (const platform::Failure& failure) {
            return failure;
        }
        ADD_FAILURE() << file.toStdString() << " was converted";
        return platform::Failure(platform::FailureCode::InternalError, {});
    }
};

// The picture read within the small limits and converted, as convertPicture does within the
// program's.
LogoPicture convertedWithinSmallLimits(const QString& file, const ConversionOptions& options) {
    return convertImage(readPicture(file.toStdString(), spareFor(options.fit), nullptr, smallLimits),
                        options);
}

// Flat areas then keep one colour each.
ConversionOptions undithered(QRgb background = qRgb(0, 0, 0)) {
    ConversionOptions options;
    options.background = background;
    options.dither = false;
    return options;
}

QRgb logoPixelAt(const QImage& logo, double x, double y) {
    return logo.pixel(int(x * logo.width()), int(y * logo.height()));
}

// A plain average of sRGB values would give the checkerboard 128 and the lines 64; rows or
// columns skipped would give black, white or stripes. The colours' two bytes differ, so that
// samples read in the wrong byte order give other colours.
TEST_F(ReducedPngReadingTest, A16BitPictureBeyondTheBudgetConvertsAsTheSamePictureMadeSmall) {
    const std::vector<Pixel> pixels{
        {0xC812, 0x2834, 0x2856}, {0x1E9A, 0x5A21, 0xDC07}, {0, 0, 0}, {65535, 65535, 65535}};
    const QString file =
        written(pngByRows(largest, {PNG_COLOR_TYPE_RGB, 16}, pixels, quadrants), "large.png");
    const QImage logo = toImage(convertedWithinSmallLimits(file, undithered()));
    const QImage expected = toImage(convertImage(quadrantsMadeSmall(), undithered()));
    for (const auto& [x, y] : {std::pair{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}}) {
        const QRgb shown = logoPixelAt(logo, x, y), made = logoPixelAt(expected, x, y);
        SCOPED_TRACE(testing::Message() << "at " << x << ", " << y);
        EXPECT_NEAR(qRed(shown), qRed(made), 2);
        EXPECT_NEAR(qGreen(shown), qGreen(made), 2);
        EXPECT_NEAR(qBlue(shown), qBlue(made), 2);
    }
    EXPECT_NEAR(qRed(logoPixelAt(logo, 0.25, 0.75)), 188, 2);
    double difference = 0;
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x)
            difference += std::abs(qGray(logo.pixel(x, y)) - qGray(expected.pixel(x, y)));
    EXPECT_LT(difference / (logo.width() * logo.height()), 1.0);
}

// Read whole, the 8-bit picture would take most of the budget.
TEST_F(ReducedPngReadingTest, An8BitPictureOfEveryKindIsReadReduced) {
    const Tagging palette = [](png_structp png, png_infop info) {
        static const png_color colours[] = {{200, 40, 40}, {30, 90, 220}, {0, 0, 0}, {255, 255, 255}};
        png_set_PLTE(png, info, colours, 4);
    };
    struct Case {
        const char* name;
        Layout layout;
        std::vector<Pixel> pixels;
        QRgb upperLeft, upperRight;
    };
    const Case cases[] = {
        {"rgb",
         {PNG_COLOR_TYPE_RGB, 8},
         {{200, 40, 40}, {30, 90, 220}, {0, 0, 0}, {255, 255, 255}},
         qRgb(200, 40, 40),
         qRgb(30, 90, 220)},
        {"palette",
         {PNG_COLOR_TYPE_PALETTE, 8},
         {{0}, {1}, {2}, {3}},
         qRgb(200, 40, 40),
         qRgb(30, 90, 220)},
        {"grey",
         {PNG_COLOR_TYPE_GRAY, 8},
         {{60}, {220}, {0}, {255}},
         qRgb(60, 60, 60),
         qRgb(220, 220, 220)},
        {"grey of 16 bits",
         {PNG_COLOR_TYPE_GRAY, 16},
         {{60 * 257}, {220 * 257}, {0}, {65535}},
         qRgb(60, 60, 60),
         qRgb(220, 220, 220)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file =
            written(pngByRows(largest, c.layout, c.pixels, quadrants,
                              c.layout.colourType == PNG_COLOR_TYPE_PALETTE ? palette : Tagging{}),
                    "large.png");
        const QImage picture = readPicture(
            file.toStdString(), [](QSize) { return 4.0; }, nullptr, smallLimits);
        EXPECT_EQ(picture.size(), QSize(800, 600));
        EXPECT_EQ(picture.pixel(200, 150), c.upperLeft);
        EXPECT_EQ(picture.pixel(600, 150), c.upperRight);
        EXPECT_NEAR(qGreen(picture.pixel(200, 450)), 188, 1);
        EXPECT_NEAR(qGreen(picture.pixel(600, 450)), 137, 1);
    }
}

// Left, opaque red beside fully transparent green pixels, which must not tint it: read reduced,
// the pattern is red at half alpha. Right, white at half alpha. Both flattened in sRGB, as small
// pictures are.
TEST_F(ReducedPngReadingTest, TransparencyIsFlattenedOverTheBackgroundWithoutBleeding) {
    const Scene halves{[](int x, int y) { return x < largest.width() / 2 ? (x + y) % 2 : 2; },
                       [](int y) { return y % 2; }};
    const std::vector<Pixel> pixels{{255, 0, 0, 255}, {0, 255, 0, 0}, {255, 255, 255, 128}};
    const QString file =
        written(pngByRows(largest, {PNG_COLOR_TYPE_RGB_ALPHA, 8}, pixels, halves), "transparent.png");
    const QImage logo = toImage(convertedWithinSmallLimits(file, undithered(qRgb(0, 0, 128))));
    const QRgb left = logoPixelAt(logo, 0.25, 0.5), right = logoPixelAt(logo, 0.75, 0.5);
    EXPECT_NEAR(qRed(left), 128, 2);
    EXPECT_LE(qGreen(left), 1);
    EXPECT_NEAR(qBlue(left), 64, 2);
    EXPECT_NEAR(qRed(right), 128, 2);
    EXPECT_NEAR(qBlue(right), 192, 2);
}

// One colour in Adobe RGB, tagged by its profile, or one colour under a gamma of 1.8: read back,
// each is that colour in sRGB.
TEST_F(ReducedPngReadingTest, AColourProfileOrGammaIsConvertedToSrgb) {
    const QRgb colour = qRgb(100, 150, 50);
    const Scene flat{[](int, int) { return 0; }, [](int) { return 0; }};
    struct Case {
        const char* name;
        QColorSpace space;
        Tagging tag;
    };
    const QByteArray adobe = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    const Case cases[] = {
        {"profile", QColorSpace(QColorSpace::AdobeRgb),
         [&](png_structp png, png_infop info) {
             png_set_iCCP(png, info, "Adobe RGB", PNG_COMPRESSION_TYPE_BASE,
                          reinterpret_cast<png_const_bytep>(adobe.data()), png_uint_32(adobe.size()));
         }},
        {"gamma", QColorSpace(QColorSpace::Primaries::SRgb, 1.8f),
         [](png_structp png, png_infop info) { png_set_gAMA(png, info, 1 / 1.8); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRgb expected = c.space.transformationToColorSpace(QColorSpace::SRgb).map(colour);
        ASSERT_GT(std::abs(qRed(expected) - qRed(colour)), 10);
        const QString file =
            written(pngByRows(largest, {PNG_COLOR_TYPE_RGB, 8},
                              {{qRed(colour), qGreen(colour), qBlue(colour)}}, flat, c.tag),
                    "profiled.png");
        const QRgb shown = readPicture(
                               file.toStdString(), [](QSize) { return 4.0; }, nullptr, smallLimits)
                               .pixel(400, 300);
        EXPECT_NEAR(qRed(shown), qRed(expected), 1);
        EXPECT_NEAR(qGreen(shown), qGreen(expected), 1);
        EXPECT_NEAR(qBlue(shown), qBlue(expected), 1);
    }
}

TEST_F(ReducedPngReadingTest, ADamagedOrCutPictureIsRefusedAsDamaged) {
    const std::vector<Pixel> pixels{{200, 40, 40}, {30, 90, 220}, {0, 0, 0}, {255, 255, 255}};
    const QByteArray png = pngByRows(largest, {PNG_COLOR_TYPE_RGB, 8}, pixels, quadrants);
    const qsizetype middle = png.indexOf("IDAT", png.size() / 2) - 4;
    ASSERT_GT(middle, png.size() / 2);
    QByteArray badChecksum = png;
    badChecksum[middle + 100] = char(badChecksum[middle + 100] ^ 0x55);
    // The inflated data ends early, under checksums that are right.
    const QByteArray cut = png.left(middle) + pngChunk("IEND", {});
    // Damage that only inflating finds.
    const auto length = qsizetype(std::uint8_t(png[middle]) << 24 | std::uint8_t(png[middle + 1]) << 16 |
                                  std::uint8_t(png[middle + 2]) << 8 | std::uint8_t(png[middle + 3]));
    QByteArray data = png.mid(middle + 8, length);
    data.fill('\xff', 64);
    data += png.mid(middle + 8 + 64, length - 64);
    data.resize(length);
    const QByteArray badData = png.left(middle) + pngChunk("IDAT", data) + png.mid(middle + 12 + length);
    for (const auto& [bytes, name] :
         {std::pair{badChecksum, "checksum"}, {cut, "cut"}, {badData, "data"}}) {
        const platform::Failure failure = failureOf(written(bytes, "damaged.png"), smallLimits);
        EXPECT_EQ(failure.code(), platform::FailureCode::PathFileAccess) << name;
        EXPECT_NE(failure.description().find("the PNG is damaged"), std::string::npos)
            << name << ": " << failure.description();
    }
}

// The passes of an interlaced file come back to every block: read reduced, it is the same picture
// as the plain file of the same pixels. Stripes 5 columns wide and 3 rows high under blocks of 7
// give each block its own mix of every pass's pixels, and an edge of part blocks; black, white
// and no or full alpha keep each sum exact in whatever order the pixels come.
TEST_F(ReducedPngReadingTest, AnInterlacedPictureIsReadReducedAsThePlainOne) {
    const QSize size(2001, 1403);
    const Scene stripes{[](int x, int y) { return (x / 5 + y % 3) % 4; }, [](int y) { return y % 3; }};
    const Tagging palette = [](png_structp png, png_infop info) {
        static const png_color colours[] = {{255, 0, 0}, {0, 255, 255}, {0, 0, 0}, {255, 255, 255}};
        png_set_PLTE(png, info, colours, 4);
    };
    struct Case {
        const char* name;
        Layout layout;
        std::vector<Pixel> pixels;
        Tagging tag;
    };
    const Case cases[] = {
        {"rgba",
         {PNG_COLOR_TYPE_RGB_ALPHA, 8},
         {{255, 0, 0, 255}, {0, 255, 255, 255}, {0, 255, 0, 0}, {255, 255, 255, 255}},
         {}},
        {"rgb of 16 bits",
         {PNG_COLOR_TYPE_RGB, 16},
         {{65535, 0, 0}, {0, 65535, 65535}, {0, 0, 0}, {65535, 65535, 65535}},
         {}},
        {"grey", {PNG_COLOR_TYPE_GRAY, 8}, {{0}, {255}, {0}, {255}}, {}},
        {"palette", {PNG_COLOR_TYPE_PALETTE, 8}, {{0}, {1}, {2}, {3}}, palette},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reduced = [&](int interlace) {
            Layout layout = c.layout;
            layout.interlace = interlace;
            return reducedPng(
                pngByRows(size, layout, c.pixels, stripes, c.tag), [](QSize) { return 7.0; }, smallLimits);
        };
        const std::optional<QImage> plain = reduced(PNG_INTERLACE_NONE);
        const std::optional<QImage> interlaced = reduced(PNG_INTERLACE_ADAM7);
        ASSERT_TRUE(plain && interlaced);
        EXPECT_EQ(interlaced->size(), QSize(286, 201));
        EXPECT_EQ(interlaced->format(), plain->format());
        EXPECT_TRUE(*interlaced == *plain);
    }
}

// A 16-bit interlaced picture of 16000 x 12000 would take 1.5 GB to decode whole: the program
// reads it reduced.
TEST_F(ReducedPngReadingTest, ACutInterlacedPictureIsRefusedAsDamaged) {
    const QString file = written(headerOnlyPng({16000, 12000}, 16, PNG_INTERLACE_ADAM7), "interlaced.png");
    const platform::Failure failure = failureOf(file, {});
    EXPECT_EQ(failure.code(), platform::FailureCode::PathFileAccess);
    EXPECT_NE(failure.description().find("the PNG is damaged"), std::string::npos)
        << failure.description();
}

// The program reads a PNG reduced once decoding it whole would take more than 256 MiB, a quarter
// of its budget: 8192 x 8192 pixels of 8 bits take that, as RGBA, and so do half as many of 16.
TEST_F(ReducedPngReadingTest, TheProgramReadsReducedOnlyBeyondAQuarterOfItsBudget) {
    const SpareReduction spare = [](QSize) { return 20.0; };
    for (const int depth : {8, 16}) {
        SCOPED_TRACE(depth);
        const int height = depth == 8 ? 8192 : 4096;
        EXPECT_FALSE(reducedPng(headerOnlyPng({8192, height}, depth, PNG_INTERLACE_NONE), spare));
        EXPECT_THROW(reducedPng(headerOnlyPng({8192, height + 1}, depth, PNG_INTERLACE_NONE), spare),
                     DamagedPng);
    }
}

}  // namespace
}  // namespace vantrel::logo
