// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/LogoConversion.h"
#include "vantrel/logo/reading/PictureReading.h"
#include "vantrel/logo/reading/SvgRendering.h"

#include "PngWriting.h"

#include "Sandbox.h"
#include "platform/base/Failure.h"

#include <QBuffer>
#include <QColorSpace>
#include <QColorTransform>
#include <QImageWriter>
#include <QPainter>

#include <isa-l/igzip_lib.h>

#include <gtest/gtest.h>

namespace vantrel::logo {
namespace {

namespace fs = std::filesystem;

// Feeds pictures, whole, cut, mislabelled or too large, to the reading code, and checks either the
// pixels that come out or the code and words of the failure. Bytes are mostly built in memory,
// written into the sandbox's working folder and converted by file name; failureOf turns an
// expected refusal into a value to examine. Two tests go past convertPicture: one asks a drawing
// for its rendering size, the other reads a picture for display.
QString hostName(const fs::path& file) { return QString::fromStdString(file.string()); }

QImage gradient(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(20, 60, 160));
    sky.setColorAt(1, QColor(250, 200, 120));
    painter.fillRect(picture.rect(), sky);
    return picture;
}

// QImageWriter is used because QImage::save has no switch for progressive scans. An ASSERT cannot
// stand in a function that returns a value, so a failed write is recorded and the bytes are
// returned as they are.
QByteArray jpegOf(const QImage& image, bool progressive) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

class PictureReadingTest : public SandboxTest {
protected:
    fs::path written(const QByteArray& bytes, const char* name) {
        fs::path file = sandbox.work() / name;
        // toStdString keeps the array's full length, so zero bytes, as in the BMP header below,
        // reach the file.
        writeFile(file, bytes.toStdString());
        return file;
    }
    // Catches platform::Failure alone; another exception goes on to the test itself. When nothing
    // is thrown, the failure is recorded here and an InternalError without a description is
    // returned, which the callers' own checks then reject too.
    platform::Failure failureOf(const fs::path& file) {
        try {
            convertPicture(hostName(file), {});
        } catch (const platform::Failure& failure) {
            return failure;
        }
        ADD_FAILURE() << file << " was converted";
        return platform::Failure(platform::FailureCode::InternalError, {});
    }
};

// libjpeg fills a cut file's missing rows with grey and only warns.
TEST_F(PictureReadingTest, ACutJpegIsRefusedAndAWholeOneReads) {
    // A progressive file stores the whole picture in successive scans, so a cut one can lack
    // detail where a baseline one lacks rows; both must be noticed.
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const QByteArray whole = jpegOf(gradient({640, 480}), progressive);
        EXPECT_NO_THROW(convertPicture(hostName(written(whole, "whole.jpg")), {}));
        // Bytes after the picture's end are no sign of a cut, and must not be refused.
        EXPECT_NO_THROW(convertPicture(hostName(written(whole + "trailing bytes", "trailing.jpg")), {}));
        // Of 10000 bytes these keep about 3000, 6000 and 9900; the last cut loses just the tail of
        // the data.
        for (const double kept : {0.3, 0.6, 0.99}) {
            const platform::Failure failure =
                failureOf(written(whole.left(qsizetype(double(whole.size()) * kept)), "cut.jpg"));
            EXPECT_EQ(failure.code(), platform::FailureCode::PathFileAccess) << kept;
            EXPECT_NE(failure.description().find("ends before its picture does"), std::string::npos)
                << failure.description();
        }
    }
}

TEST_F(PictureReadingTest, AFormatNotReadHereIsSaidToBeOneAndTheFormatsReadAreListed) {
    const platform::Failure failure = failureOf(written("not a picture at all", "notes.txt"));
    // Unknown content has a code of its own, apart from the PathFileAccess that a cut file gives.
    EXPECT_EQ(failure.code(), platform::FailureCode::InvalidPicture);
    for (const char* format : {"not in a format that is read here", "PNG", "JPEG", "GIF", "SVG", "WEBP"})
        EXPECT_NE(failure.description().find(format), std::string::npos) << failure.description();
}

// A PNG whose text chunk after the image claims 1.6 GB: libpng would allocate for it.
TEST_F(PictureReadingTest, APngWhoseChunkRunsPastItsEndIsRefusedAsCut) {
    QImage picture(4, 4, QImage::Format_Indexed8);
    picture.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    picture.fill(1);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    // The last 12 bytes are the IEND chunk: length, type and checksum, without data. In its place
    // comes a text chunk whose length, 0x62000000, claims 1,644,167,168 bytes, of which seven
    // follow.
    const QByteArray claiming =
        png.left(png.size() - 12) + QByteArray::fromHex("62000000") + "tEXtComment";
    const platform::Failure failure = failureOf(written(claiming, "claiming.png"));
    EXPECT_EQ(failure.code(), platform::FailureCode::PathFileAccess);
    EXPECT_NE(failure.description().find("the file ends before its chunks do"), std::string::npos)
        << failure.description();
    // The same PNG with its own ending converts, so the refusal above is due to the replaced tail.
    EXPECT_NO_THROW(convertPicture(hostName(written(png, "whole.png")), {}));
}

// A BMP header claiming 20000 x 14000 pixels of 24 bits (over 1 GiB as Qt holds them).
QByteArray largeBmpHeader() {
    QByteArray bytes("BM");
    // BMP numbers are little-endian: 54 becomes 36 00 00 00.
    const auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(char((v >> (8 * i)) & 0xff));
    };
    // The file's size: 54 bytes of headers and 64 of pixel data. The fields that follow must add
    // up to 54, as the pixel offset says so too.
    u32(54 + 64);
    u32(0);
    u32(54);
    u32(40);
    u32(20000);
    u32(14000);
    // One plane and 24 bits a pixel, two bytes each. The length is given because the text holds
    // zero bytes, at the first of which a plain C string would end.
    bytes.append("\x01\x00\x18\x00", 4);
    for (int i = 0; i < 6; ++i) u32(0);
    bytes.append(64, '\0');
    return bytes;
}

TEST_F(PictureReadingTest, APictureBeyondTheReadingBudgetIsRefusedWithItsSizeAndTheLimit) {
    // 280 million pixels at four bytes each are 1,120,000,000 bytes, against 1,073,741,824 in 1024
    // MiB; at the file's own three bytes they would fit.
    const platform::Failure failure = failureOf(written(largeBmpHeader(), "large.bmp"));
    EXPECT_EQ(failure.code(), platform::FailureCode::PathFileAccess);
    EXPECT_NE(failure.description().find("20000 x 14000 pixels, more than can be read within 1024 MiB"),
              std::string::npos)
        << failure.description();
}

QByteArray gzipped(const QByteArray& bytes) {
    isal_zstream stream;
    // The init call fills in defaults, so the gzip flag and the end mark have to be set after it.
    isal_deflate_stateless_init(&stream);
    stream.gzip_flag = IGZIP_GZIP;
    stream.end_of_stream = 1;
    // Stateless compression does its work in one call, so the output must have room for the whole
    // result; the spare 1024 bytes cover the gzip wrapping and input that hardly shrinks.
    QByteArray out(bytes.size() + 1024, '\0');
    stream.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(bytes.data()));
    stream.avail_in = std::uint32_t(bytes.size());
    stream.next_out = reinterpret_cast<std::uint8_t*>(out.data());
    stream.avail_out = std::uint32_t(out.size());
    EXPECT_EQ(isal_deflate_stateless(&stream), COMP_OK);
    // Cut to what was written, or the unused zeros would follow the gzip data into the file.
    out.resize(qsizetype(stream.total_out));
    return out;
}

const QByteArray discDrawing =
    "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"600\">"
    "<rect width=\"800\" height=\"600\" fill=\"#0000ff\"/>"
    "<circle cx=\"400\" cy=\"300\" r=\"200\" fill=\"#ff0000\"/></svg>";

TEST_F(PictureReadingTest, SvgAndSvgzDrawingsConvert) {
    for (const auto& [bytes, name] :
         {std::pair{discDrawing, "disc.svg"}, {gzipped(discDrawing), "disc.svgz"}}) {
        const QImage logo = toImage(convertPicture(hostName(written(bytes, name)), {}));
        // The middle of the screen falls inside the circle and must be pure red; near the corner,
        // a blue of 246 or more with red below 10 will do.
        EXPECT_EQ(logo.pixel(160, 200), qRgb(255, 0, 0)) << name;
        EXPECT_GT(qBlue(logo.pixel(2, 2)), 245) << name;
        EXPECT_LT(qRed(logo.pixel(2, 2)), 10) << name;
    }
    // A drawing that stops inside a tag counts as a cut file, not as an unknown format.
    EXPECT_EQ(failureOf(written("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect", "cut.svg")).code(),
              platform::FailureCode::PathFileAccess);
}

TEST(SvgRendering, DrawsAtTheSizeTheScreenNeedsWhateverItsOwnSize) {
    const auto drawingOf = [](int side) {
        return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"") +
               QByteArray::number(side) + "\" height=\"" + QByteArray::number(side) +
               "\"><rect width=\"100%\" height=\"100%\"/></svg>";
    };
    // Contained, a square shows 400 stored pixels tall.
    const SpareReduction contained = [](QSize claimed) {
        return spareReduction(claimed, Fit::Contain, 400);
    };
    // The smallest must grow at least fifty times to reach 800, the middle one already lies within
    // the bounds, and the largest has to come down to 4096 or less.
    for (const int side : {16, 1000, 100000}) {
        const QSize size = SvgDrawing(drawingOf(side)).renderingSize(contained);
        // Two rendered rows for each stored one leave the scaling something to average.
        EXPECT_GE(size.height(), 2 * 400) << side;
        EXPECT_LE(size.height(), 4096) << side;
    }
}

// Pixels of one colour in Adobe RGB: read back, they are the same colour in sRGB.
TEST_F(PictureReadingTest, AColourProfileIsConvertedToSrgbBeforeScaling) {
    const QRgb adobe = qRgb(100, 150, 50);
    const QRgb expected =
        QColorSpace(QColorSpace::AdobeRgb).transformationToColorSpace(QColorSpace::SRgb).map(adobe);
    // Were the profile ignored, red would stay as stored; a gap above 10 makes sure that the
    // tolerance of 1 below cannot hide that.
    ASSERT_GT(std::abs(qRed(expected) - qRed(adobe)), 10);
    // Eight and sixteen bits a channel.
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGBX64}) {
        QImage picture(640, 480, format);
        picture.fill(QColor(adobe));
        // Labels the pixels with the profile and leaves their values alone, so the file holds the
        // Adobe RGB numbers.
        picture.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
        const fs::path file = sandbox.work() / "adobe.png";
        ASSERT_TRUE(picture.save(hostName(file), "PNG"));
        const QRgb shown = toImage(convertPicture(hostName(file), {})).pixel(160, 200);
        EXPECT_NEAR(qRed(shown), qRed(expected), 1) << int(format);
        EXPECT_NEAR(qGreen(shown), qGreen(expected), 1) << int(format);
        EXPECT_NEAR(qBlue(shown), qBlue(expected), 1) << int(format);
    }
}

// Beyond the 256 MiB that Qt's readers allocate at most, within the budget: what the main window
// shows, read reduced as the logo maker reads it.
TEST_F(PictureReadingTest, APngBeyondQtsAllocationLimitIsReadToShow) {
    // 72 million pixels at four bytes each are 288,000,000 bytes, above the 268,435,456 of 256
    // MiB.
    const QSize size(9000, 8000);
    // Columns below 4500 take the first colour and the rest the second.
    const Scene halves{[&](int x, int) { return x < size.width() / 2 ? 0 : 1; }, [](int) { return 0; }};
    const fs::path file = written(
        pngByRows(size, {PNG_COLOR_TYPE_RGB, 8}, {{200, 40, 40}, {30, 90, 220}}, halves), "large.png");
    const QImage shown = readPictureToShow(file.string(), {305, 233});
    ASSERT_EQ(shown.size(), QSize(305, 233));
    // Columns 70 and 230 lie well to either side of the middle, near 152, so neither touches the
    // seam, where reduction may mix the two colours.
    EXPECT_EQ(QColor(shown.pixel(70, 100)), QColor(200, 40, 40));
    EXPECT_EQ(QColor(shown.pixel(230, 100)), QColor(30, 90, 220));
}

}  // namespace
}  // namespace vantrel::logo
