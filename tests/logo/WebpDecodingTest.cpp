// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/reading/WebpDecoding.h"

#include "vantrel/logo/LogoSource.h"
#include "vantrel/logo/reading/PictureReading.h"
#include "vantrel/logo/scaling/BlockAveraging.h"

#include "platform/base/Failure.h"

#include <QBuffer>
#include <QColorSpace>
#include <QColorTransform>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>
#include <webp/encode.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vantrel::logo {
namespace {

// 256 MiB, far above the 12,000,000 bytes of a 2000 x 1500 picture at four bytes a pixel, so that
// in the tests using it the byte limit is never what decides.
constexpr std::int64_t plentyOfBytes = std::int64_t{256} << 20;

// A gradient under stripes and a disc off the centre, coarse enough to survive the reduction: a
// wrong proportion moves them and a wrong channel order recolours them.
QImage detailedPicture(QSize size, bool transparent) {
    // The picture needs a width of at least 8, as the stripes below advance by width / 8 in whole
    // numbers. With transparency the gradient runs from alpha 30 at the top left to opaque at the
    // bottom right, so flattening over a background has something to act on.
    QImage picture(size, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(20, 60, 160, transparent ? 30 : 255));
    sky.setColorAt(1, QColor(250, 200, 120));
    painter.fillRect(picture.rect(), sky);
    painter.setPen(Qt::NoPen);
    for (int x = 0; x < size.width(); x += size.width() / 8)
        painter.fillRect(x, 0, size.width() / 16, size.height() / 3, QColor(210, 30, 40, 200));
    painter.setBrush(QColor(40, 180, 60));
    // A height below 5 would give a radius of 0; the 3000 x 2 picture keeps a disc of radius 1,
    // though its stripes, height / 3 tall, vanish.
    const int radius = std::max(1, size.height() / 5);
    painter.drawEllipse(QPoint(size.width() / 3, size.height() * 2 / 3), radius, radius);
    return picture;
}

// Lossless, as Qt's writer makes a WebP at quality 100, or lossy at `quality`, but with libwebp's
// least effort, which makes a large picture in a fraction of the time; without a colour profile.
QByteArray webpOf(const QImage& picture, int quality = 100) {
    // RGBA8888 lies in memory as red, green, blue, alpha on every machine, the byte order that
    // WebPPictureImportRGBA reads.
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    WebPConfig config;
    EXPECT_TRUE(WebPConfigInit(&config));
    config.lossless = quality == 100 ? 1 : 0;
    // For a lossless file libwebp takes this number as effort, not fidelity, so 0 is the fastest
    // and loses nothing.
    config.quality = quality == 100 ? 0 : float(quality);
    config.method = 0;
    WebPPicture webp;
    EXPECT_TRUE(WebPPictureInit(&webp));
    // Chosen before the import, which then stores the pixels as ARGB. Otherwise they would be
    // turned into YUV, and a lossless file could not give them back exactly.
    webp.use_argb = 1;
    webp.width = rgba.width();
    webp.height = rgba.height();
    WebPMemoryWriter written;
    WebPMemoryWriterInit(&written);
    // The encoder hands its output to this function piece by piece, and custom_ptr tells it which
    // buffer to append to. Both have to be set before WebPEncode.
    webp.writer = WebPMemoryWrite;
    webp.custom_ptr = &written;
    EXPECT_TRUE(WebPPictureImportRGBA(&webp, rgba.constBits(), int(rgba.bytesPerLine())));
    EXPECT_TRUE(WebPEncode(&config, &webp)) << webp.error_code;
    // QByteArray copies the bytes here, which must happen before the buffer they came from is
    // released on the next line.
    QByteArray bytes(reinterpret_cast<const char*>(written.mem), qsizetype(written.size));
    WebPMemoryWriterClear(&written);
    WebPPictureFree(&webp);
    return bytes;
}

// At quality 100 a WebP is lossless: its pixels are those of the PNG.
QByteArray encoded(const QImage& picture, const char* format, int quality = 100) {
    // Encodes with Qt's own writer, which, unlike webpOf, also stores the picture's colour
    // profile. For a PNG the quality changes only how hard it is compressed, not its pixels.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(picture)) << writer.errorString().toStdString();
    return bytes;
}

// Answers the same factor for any size, so a test decides the reduction itself instead of deriving
// it from a fit.
SpareReduction constantly(double factor) {
    return [factor](QSize) { return factor; };
}

// Mean distance per channel in levels, alpha ignored: pictures that differ by 3 in red alone give
// 1. The sizes must match, since the loops follow the first picture only.
double meanDifference(const QImage& left, const QImage& right) {
    const QImage a = left.convertToFormat(QImage::Format_RGB32);
    const QImage b = right.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(a.size(), b.size());
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

TEST(WebpDecoding, ASmallOrUnreducedPictureHasQtsOwnPixelsAndFormat) {
    for (const bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        const QByteArray webp = encoded(detailedPicture({301, 203}, transparent), "webp");
        // Qt's decoding is the reference, not the picture that was encoded: size, format and
        // pixels all have to be what a caller would get from Qt.
        const QImage expected = QImage::fromData(webp, "webp");
        for (const double factor : {0.4, 1.0}) {
            const std::optional<QImage> decoded =
                decodedReducedWebp(webp, constantly(factor), plentyOfBytes);
            ASSERT_TRUE(decoded) << factor;
            EXPECT_EQ(decoded->format(), expected.format()) << factor;
            EXPECT_EQ(*decoded, expected) << factor;
        }
    }
}

TEST(WebpDecoding, ALargePictureIsReducedByWholeBlocksEachSideRoundedUp) {
    struct Case {
        QSize file;
        double factor;
        QSize decoded;
    };
    // The factor is cut to a whole block size, 2.5 becoming 2, and a partial block at the end
    // counts as a pixel: 2000 / 3 = 666.7 gives 667, 1499 / 3 = 499.7 gives 500. With blocks of 4,
    // a height of 2 still leaves one row.
    for (const Case& c : {Case{{2000, 1500}, 2.5, {1000, 750}}, Case{{2000, 1499}, 3, {667, 500}},
                          Case{{3000, 2}, 4, {750, 1}}}) {
        SCOPED_TRACE(testing::Message()
                     << c.file.width() << " x " << c.file.height() << " / " << c.factor);
        const QImage picture = detailedPicture(c.file, false);
        const QByteArray webp = webpOf(picture);
        const std::optional<QImage> decoded =
            decodedReducedWebp(webp, constantly(c.factor), plentyOfBytes);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->size(), c.decoded);
        // Compared with Qt's smooth scaling of the source. Three levels allow for the two ways of
        // averaging, while stripes out of place or swapped channels would differ by much more.
        EXPECT_LT(meanDifference(*decoded, picture.scaled(c.decoded, Qt::IgnoreAspectRatio,
                                                          Qt::SmoothTransformation)),
                  3);
    }
}

// Decoded whole, then reduced.
TEST(WebpDecoding, APictureBeyondTheByteLimitToDecodeAndReduceIsLeftToQt) {
    const QByteArray webp = webpOf(detailedPicture({2000, 1500}, false));
    // 12,000,000 bytes for the whole picture at four bytes a pixel, plus what the averager holds
    // for blocks of 2, the block size that a factor of 2.5 comes to.
    const std::int64_t bytes =
        2000 * 1500 * 4 + BlockAverager::bytesHeld({2000, 1500}, 2, BlockAverager::RowOrder::TopToBottom);
    // The limit is inclusive: one byte less gives no picture, exactly enough gives one.
    EXPECT_FALSE(decodedReducedWebp(webp, constantly(2.5), bytes - 1));
    EXPECT_TRUE(decodedReducedWebp(webp, constantly(2.5), bytes));
}

// Logos made from the WebP and from the PNG of one picture, each read as mklogo reads it.
TEST(WebpReading, ALargeWebpConvertsAsThePngOfThePictureDoes) {
    struct Case {
        const char* name;
        bool transparent;
        Fit fit;
    };
    for (const Case& c :
         {Case{"opaque, stretched", false, Fit::Stretch}, Case{"opaque, contained", false, Fit::Contain},
          Case{"transparent, over the background", true, Fit::Cover}}) {
        SCOPED_TRACE(c.name);
        const QImage picture = detailedPicture({2000, 1500}, c.transparent);
        ConversionOptions options;
        options.fit = c.fit;
        options.background = qRgb(250, 240, 20);
        // The options are needed on reading as well as on converting, because how far a picture
        // may be reduced while it is decoded depends on the fit.
        LogoSource webp = LogoSource::fromBytes(webpOf(picture), "picture.webp", nullptr, options);
        LogoSource png = LogoSource::fromBytes(encoded(picture, "png"), "picture.png", nullptr, options);
        // Makes sure that the WebP really was read at half its size; otherwise the comparison
        // below would say nothing about reduced reading.
        EXPECT_EQ(webp.decodedSize(), QSize(1000, 750));
        EXPECT_LT(meanDifference(toImage(webp.convert(options)), toImage(png.convert(options))), 2);
    }
}

// A wallpaper's grain: a gradient under fine light and dark detail a pixel or two across,
// which a reduction must average as light does.
QImage grainedPicture(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Unsigned arithmetic, so the products wrap without undefined behaviour. The same
            // position gives the same grain on each run.
            const unsigned hash = (unsigned(x) * 2654435761u) ^ (unsigned(y) * 40503u);
            // A chequerboard of +50 and -50 with a scatter of -15 to 15 on top, 65 levels at most
            // either way. Averaging light instead of levels matters here: green at 70 and 170
            // averages to about 132 as light but to 120 as levels.
            const int grain = ((x + y) % 2 == 0 ? 50 : -50) + int((hash >> 13) % 31) - 15;
            // Needed near the edges: red reaches 199 at the right, and with a grain of 65 would
            // come to 264, which does not fit a channel.
            const auto level = [&](int base) { return std::clamp(base + grain, 0, 255); };
            line[x] =
                qRgb(level(60 + 140 * x / size.width()), level(120), level(200 - 120 * y / size.height()));
        }
    }
    return picture;
}

// The two figures catch different errors. The mean keeps its sign, so it shows a picture that is
// lighter or darker throughout, while scattered errors cancel out in it and show only in the PSNR.
struct LevelDifference {
    double mean;  // of the first picture's levels less the second's
    double psnr;  // in dB
};

LevelDifference difference(const ScaledPicture& first, const ScaledPicture& second) {
    EXPECT_EQ(first.pixels.size(), second.pixels.size());
    double sum = 0, squares = 0;
    for (std::size_t i = 0; i < first.pixels.size(); ++i) {
        const platform::bitmap::Rgb a = rgbOf(first.pixels[i]), b = rgbOf(second.pixels[i]);
        for (const int d : {a.red - b.red, a.green - b.green, a.blue - b.blue}) {
            sum += d;
            squares += d * d;
        }
    }
    const double samples = 3.0 * double(first.pixels.size());
    // The PSNR is 10 log10(255² / mean square), so pictures that are one level apart in each
    // sample give about 48 dB. Equal pictures would divide by zero, and 99 stands for them.
    return {sum / samples, squares == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * samples / squares)};
}

// Read reduced, and decoded whole as Qt's reader decodes it: scaled for the screen, each gives
// the same picture.
TEST(WebpReading, AReducedReadingHasTheColoursOfTheWholeDecoding) {
    struct Case {
        const char* name;
        QSize size;
        int quality;
    };
    for (const Case& c :
         {Case{"lossless, halved", {2000, 1500}, 100}, Case{"lossy, a third", {2400, 1800}, 90}}) {
        SCOPED_TRACE(c.name);
        const QImage picture = grainedPicture(c.size);
        const QByteArray webp = webpOf(picture, c.quality);
        const SpareReduction spare = [](QSize size) {
            return spareReduction(size, Fit::Contain, logoHeight);
        };
        const QImage reduced = readPicture(webp, "grain.webp", spare);
        // Fails if the picture was read whole: 2000 wide must come back at 1000 or less. Without
        // this the test could compare the whole decoding with itself.
        ASSERT_LT(reduced.width(), c.size.width() / 2 + 1);
        const QImage whole = QImage::fromData(webp, "webp");
        // Both readings go through the same scaling to the same placement, as reduction keeps
        // their 4:3 shape, so what differs in the end comes from the reduced reading.
        const auto screen = [](const QImage& image) {
            return scaled(image, place(image.size(), Fit::Contain, Gravity::Center, logoHeight),
                          qRgb(0, 0, 0));
        };
        const LevelDifference apart = difference(screen(reduced), screen(whole));
        EXPECT_LT(std::abs(apart.mean), 0.1);
        // 45 dB corresponds to a root mean square error of about 1.4 levels. Together with the
        // mean of 0.1 above, it rules out averaging levels instead of light, which would shift
        // this grain by several levels.
        EXPECT_GT(apart.psnr, 45);
    }
}

// One RIFF chunk: a name of exactly four characters, the payload's size in four bytes with the
// lowest first, then the payload. A size of 300 is written 2c 01 00 00. An odd payload is followed
// by a zero byte that the size does not count.
QByteArray chunk(const char* name, const QByteArray& payload) {
    QByteArray bytes(name, 4);
    for (int i = 0; i < 4; ++i) bytes.push_back(char((payload.size() >> (8 * i)) & 0xff));
    bytes += payload;
    if (payload.size() % 2 != 0) bytes.push_back('\0');
    return bytes;
}

// The file itself is a chunk too, whose size covers the four letters WEBP and all chunks after
// them.
QByteArray riff(const QByteArray& chunks) { return chunk("RIFF", "WEBP" + chunks); }

// Three bytes, lowest first, so the value must be from 0 to 16,777,215: 63 becomes 3f 00 00.
QByteArray littleEndian24(int value) {
    QByteArray bytes;
    for (int i = 0; i < 3; ++i) bytes.push_back(char((value >> (8 * i)) & 0xff));
    return bytes;
}

// The image chunk ("VP8L") of a still WebP, as it stands in a frame of an animation.
QByteArray imageChunkOf(QRgb colour) {
    QImage frame(64, 48, QImage::Format_RGB32);
    frame.fill(colour);
    const QByteArray still = encoded(frame, "webp");
    // The first 12 bytes are RIFF, the size and WEBP. A plain lossless picture has its image chunk
    // straight after them; one written in the extended layout would have VP8X there, and the
    // frames built from it would be invalid.
    EXPECT_EQ(still.mid(12, 4), "VP8L");
    return still.mid(12);
}

// Two frames, red then blue: Qt's reader shows the first.
QByteArray animatedWebp() {
    // WebP stores widths and heights less one, hence 63 and 47. The canvas has the size of the
    // frames from imageChunkOf, so the same six bytes serve in the header and in each frame.
    const QByteArray canvas = littleEndian24(64 - 1) + littleEndian24(48 - 1);
    // The flag byte 2 announces an animation. The length 4 must be given, because without it the
    // string would end at its first zero byte.
    QByteArray chunks = chunk("VP8X", QByteArray("\x02\0\0\0", 4) + canvas);
    chunks += chunk("ANIM", QByteArray(6, '\0'));
    // Each frame sits at 0, 0, covers the canvas and lasts 100 ms, so a reader that showed the
    // last frame or blended the two would give a colour other than red.
    for (const QRgb colour : {qRgb(255, 0, 0), qRgb(0, 0, 255)})
        chunks += chunk("ANMF", littleEndian24(0) + littleEndian24(0) + canvas + littleEndian24(100) +
                                    QByteArray(1, '\0') + imageChunkOf(colour));
    return riff(chunks);
}

TEST(WebpReading, AnAnimatedWebpIsReadByQtAsItsFirstFrame) {
    const QByteArray animation = animatedWebp();
    // With a factor of 1 and ample bytes, it is the animation alone that makes the decoder return
    // nothing, which leaves the file to Qt's reader.
    EXPECT_FALSE(decodedReducedWebp(animation, constantly(1), plentyOfBytes));
    LogoSource source = LogoSource::fromBytes(animation, "animated.webp");
    // The middle of the 320 x 400 logo, covered by the picture whatever the fit.
    EXPECT_EQ(toImage(source.convert({})).pixel(160, 200), qRgb(255, 0, 0));
}

// Pixels of one colour in Adobe RGB: read back, they are the same colour in sRGB.
TEST(WebpReading, AColourProfileIsConvertedToSrgb) {
    const QRgb adobe = qRgb(100, 150, 50);
    // Worked out by Qt's colour transformation rather than written as numbers, so the test follows
    // Qt's own definition of both spaces.
    const QRgb expected =
        QColorSpace(QColorSpace::AdobeRgb).transformationToColorSpace(QColorSpace::SRgb).map(adobe);
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(adobe);
    // Only labels the pixels; their values stay those of adobe.
    picture.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    const QByteArray webp = encoded(picture, "webp");
    // Without the profile in the file there would be nothing to convert, and a failure below would
    // point to the reader instead of the writer.
    ASSERT_NE(webp.indexOf("ICCP"), -1);
    const QRgb shown = toImage(LogoSource::fromBytes(webp, "adobe.webp").convert({})).pixel(160, 200);
    EXPECT_NEAR(qRed(shown), qRed(expected), 1);
    EXPECT_NEAR(qGreen(shown), qGreen(expected), 1);
    EXPECT_NEAR(qBlue(shown), qBlue(expected), 1);
}

// What Qt's reader says about the bytes, which must be unreadable. The text is available only
// after read() has failed, hence the order.
QString qtsWordsOn(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    EXPECT_TRUE(reader.read().isNull());
    return reader.errorString();
}

TEST(WebpReading, ACutWebpIsRefusedWithTheWordsOfQtsReader) {
    const QImage picture = detailedPicture({640, 480}, true);
    for (const int quality : {100, 80}) {
        const QByteArray whole = encoded(picture, "webp", quality);
        for (const double kept : {0.3, 0.6, 0.99}) {
            SCOPED_TRACE(testing::Message() << "quality " << quality << ", kept " << kept);
            // Cut at a share of the file, from well inside the picture data to just short of its
            // end, where a decoder may already have produced nearly all rows but must still
            // refuse.
            const QByteArray cut = whole.left(qsizetype(double(whole.size()) * kept));
            const std::string words = qtsWordsOn(cut).toStdString();
            try {
                LogoSource::fromBytes(cut, "cut.webp");
                // Recorded when no exception came. In the catch below, the words taken from Qt for
                // the same cut bytes must follow the reader's own sentence directly.
                ADD_FAILURE() << "the cut file was read";
            } catch (const platform::Failure& failure) {
                EXPECT_EQ(failure.code(), platform::FailureCode::PathFileAccess);
                EXPECT_NE(failure.description().find("cannot be read as a picture: " + words),
                          std::string::npos)
                    << failure.description();
            }
        }
    }
}

}  // namespace
}  // namespace vantrel::logo
