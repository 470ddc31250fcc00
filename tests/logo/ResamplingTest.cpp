// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/scaling/Resampling.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>

namespace vantrel::logo {
namespace {

// Cover crops what does not fit; the gravity says which side keeps its edge.
TEST(Placing, ACoveringPictureIsCroppedWhereItsGravitySays) {
    // Expected offsets are in source pixels and may be fractional: the tall picture has 1600 - 675
    // = 925 rows to lose, and centring takes half of them, 462.5. A gravity acts only along the
    // side that overflows, so Top on the wide picture and Right on the tall one expect the centred
    // values.
    struct Case {
        QSize source;
        Gravity gravity;
        double left, top;
    };
    // 1600 x 900 keeps 1200 x 900 of itself on the 4:3 screen; 900 x 1600 keeps 900 x 675.
    const Case cases[] = {
        {{1600, 900}, Gravity::Center, 200, 0},   {{1600, 900}, Gravity::Left, 0, 0},
        {{1600, 900}, Gravity::Right, 400, 0},    {{1600, 900}, Gravity::Top, 200, 0},
        {{900, 1600}, Gravity::Center, 0, 462.5}, {{900, 1600}, Gravity::Top, 0, 0},
        {{900, 1600}, Gravity::Bottom, 0, 925},   {{900, 1600}, Gravity::Right, 0, 462.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.source.width() << " x " << c.source.height() << ", gravity " << int(c.gravity));
        const Placement at = place(c.source, Fit::Cover, c.gravity, logoHeight);
        EXPECT_DOUBLE_EQ(at.sourceLeft, c.left);
        EXPECT_DOUBLE_EQ(at.sourceTop, c.top);
        // The part kept has the shape of the 4:3 screen, not the 320:400 of the logo's pixel
        // counts, because a logo pixel is shown wider than it is tall.
        EXPECT_DOUBLE_EQ(at.sourceWidth / at.sourceHeight, 4.0 / 3);
        EXPECT_EQ(QSize(at.width, at.height), QSize(logoWidth, logoHeight));
    }
}

TEST(Placing, AContainedPictureIsCentredWithItsProportions) {
    // On a 4:3 screen a 16:9 picture across all 320 columns takes three quarters of the 400 rows:
    // 300, with 50 left above and below. Gravity::Top does not move it to row 0, as nothing is
    // cropped.
    const Placement wide = place({1600, 900}, Fit::Contain, Gravity::Top, logoHeight);
    EXPECT_EQ(QRect(wide.left, wide.top, wide.width, wide.height), QRect(0, 50, 320, 300));
    // With 388 rows the height is the limit: 320 x 388 / 400 = 310.4 gives 310 columns, and (320 -
    // 310) / 2 leaves 5 at the left.
    const Placement band = place({800, 600}, Fit::Contain, Gravity::Center, logoHeight - 12);
    EXPECT_EQ(QRect(band.left, band.top, band.width, band.height), QRect(5, 0, 310, 388));
    const Placement stretched = place({7, 3}, Fit::Stretch, Gravity::Center, logoHeight);
    EXPECT_EQ(QRect(stretched.left, stretched.top, stretched.width, stretched.height),
              QRect(0, 0, 320, 400));
}

// Filled in a format with alpha first, so that the colour's transparency is stored before the
// conversion widens it, as for RGBA64, or drops it, as for RGB32.
QImage filled(QSize size, QColor colour, QImage::Format format) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image.convertToFormat(format);
}

// Browsers, GIMP and ImageMagick show 50 % white over black as 128, not the 187 of linear light.
TEST(Scaling, TransparencyIsFlattenedOverTheBackgroundInSrgbValues) {
    struct Case {
        QColor colour;
        QRgb background;
        QImage::Format format;
        int red;
    };
    // The red expected is colour x alpha + background x (1 - alpha), with alpha out of 255: black
    // at 64 over 200 leaves 200 x 191 / 255 = 149.8, so 150. At alpha 0 the colour's own red of
    // 255 must not show through, only the background's 10.
    const Case cases[] = {
        {QColor(255, 255, 255, 128), qRgb(0, 0, 0), QImage::Format_ARGB32, 128},
        {QColor(255, 255, 255, 128), qRgb(0, 0, 0), QImage::Format_RGBA64, 128},
        {QColor(0, 0, 0, 64), qRgb(200, 200, 200), QImage::Format_ARGB32, 150},
        {QColor(255, 0, 0, 0), qRgb(10, 20, 30), QImage::Format_ARGB32, 10},
    };
    for (const Case& c : cases) {
        const QImage source = filled({640, 480}, c.colour, c.format);
        const ScaledPicture result =
            scaled(source, place(source.size(), Fit::Stretch, Gravity::Center, logoHeight), c.background);
        // Asserted, not merely expected, because the index below reads past the end of a shorter
        // result.
        ASSERT_EQ(result.pixels.size(), logoPixelCount);
        const std::size_t middle = logoPixelCount / 2;
        EXPECT_NEAR(rgbOf(result.pixels[middle]).red, c.red, 1) << c.colour.name().toStdString();
    }
}

TEST(Scaling, AUniformPictureStaysUniformAtEveryReduction) {
    for (const QSize size : {QSize(200, 150), QSize(3000, 2000), QSize(7001, 13)}) {
        const QImage source = filled(size, QColor(90, 140, 210), QImage::Format_RGB32);
        // The comparison below holds for each pixel of the result, so the result may contain only
        // the placed picture: 3000 x 2000 is flatter than 4:3, and bars of the black background
        // would fail here.
        const ScaledPicture result =
            scaled(source, place(size, Fit::Contain, Gravity::Center, logoHeight), qRgb(0, 0, 0));
        for (const Linear& pixel : result.pixels) {
            ASSERT_EQ(rgbOf(pixel), (platform::bitmap::Rgb{90, 140, 210})) << size.width();
        }
    }
}

// Fine detail in every channel and, where asked, alpha that varies.
QImage detailed(QSize size, QImage::Format format) {
    // The remainders keep neighbouring pixels different, so a row or column taken from the wrong
    // place changes the result. Alpha runs from 40 to 255, never fully transparent, and is lost
    // again in the conversion to RGB32 or RGBX64.
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgba((x * 7 + y * 3) % 256, (x * y) % 251, (x ^ y) % 256, 40 + (x + 2 * y) % 216);
    }
    return image.convertToFormat(format);
}

// As a decoder hands them over, each row filled just before it is told; and a scaling left before
// its last row, as when the file turns out damaged, stops.
TEST(Scaling, RowByRowGivesExactlyWhatTheWholePictureGives) {
    struct Case {
        QSize size;
        QImage::Format format;
        Fit fit;
        Gravity gravity;
    };
    // Plain, blocks of 3 x 1, blocks of 4 x 2 ending in a short one, blocks of 9 x 1, enlarged.
    const Case cases[] = {
        {{640, 400}, QImage::Format_RGB32, Fit::Stretch, Gravity::Center},
        {{1920, 1080}, QImage::Format_RGBX64, Fit::Stretch, Gravity::Center},
        {{2561, 1601}, QImage::Format_ARGB32, Fit::Cover, Gravity::Bottom},
        {{6000, 250}, QImage::Format_RGBA64, Fit::Contain, Gravity::Center},
        {{90, 70}, QImage::Format_ARGB32, Fit::Contain, Gravity::Center},
    };
    const QRgb background = qRgb(30, 200, 90);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << " x " << c.size.height());
        const QImage picture = detailed(c.size, c.format);
        const Placement at = place(c.size, c.fit, c.gravity, logoHeight - 12);
        // Same size and format as the picture, so that both have the same bytes per row and a row
        // can be copied whole. It starts transparent: a scaling that read a row before being told
        // of it would find none of the picture there and give another result.
        QImage filling(picture.size(), picture.format());
        filling.fill(Qt::transparent);
        // Taken once, before the scaling is given the image. QImage shares its pixels between
        // copies, and a later call to bits() could detach this one, so that the rows written would
        // no longer reach a copy held by the scaling.
        uchar* const pixels = filling.bits();
        RowByRowScaling rows(filling, at, background);
        for (int y = 0; y < picture.height(); ++y) {
            std::memcpy(pixels + std::size_t(y) * std::size_t(filling.bytesPerLine()),
                        picture.constScanLine(y), std::size_t(picture.bytesPerLine()));
            rows.add(y);
        }
        // The result is moved out of the scaling, so it can be asked for only once and after the
        // last row.
        const ScaledPicture byRows = std::move(rows).result();
        const ScaledPicture whole = scaled(picture, at, background);
        ASSERT_EQ(byRows.pixels.size(), whole.pixels.size());
        for (std::size_t i = 0; i < whole.pixels.size(); ++i) {
            const Linear& a = byRows.pixels[i];
            const Linear& b = whole.pixels[i];
            // Compared without tolerance: both ways must do the same arithmetic in the same order,
            // not merely come close.
            ASSERT_TRUE(a.red == b.red && a.green == b.green && a.blue == b.blue) << "pixel " << i;
        }
    }
    const QImage picture = detailed({1920, 1080}, QImage::Format_RGB32);
    // Given 540 of its 1080 rows and never asked for a result, this scaling is destroyed at the
    // end of the test, which passes only if the destructor returns without waiting for the other
    // rows.
    RowByRowScaling left(picture, place(picture.size(), Fit::Cover, Gravity::Center, logoHeight),
                         background);
    for (int y = 0; y < picture.height() / 2; ++y) left.add(y);
}

// An icon blown up to the screen: a filter that rings would draw halos lighter than the ground
// and darker than the shape along every edge. Neither is at an end of the range, where a halo
// would be clipped away unseen.
TEST(Scaling, AnIconEnlargedManyTimesKeepsWithinTheColoursOfItsPixels) {
    constexpr int shape = 40, ground = 215;
    for (const QSize size : {QSize(16, 16), QSize(36, 36), QSize(32, 20)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        QImage icon(size, QImage::Format_RGB32);
        icon.fill(qRgb(ground, ground, ground));
        // Antialiasing is off by default in QPainter, so the icon holds exactly two levels, 40 and
        // 215, and any level outside them in the result comes from the scaling.
        QPainter painter(&icon);
        painter.setPen(QColor(shape, shape, shape));
        painter.setBrush(QColor(shape, shape, shape));
        painter.drawEllipse(QRect(2, 2, size.width() / 2, size.height() / 2));
        painter.drawLine(0, size.height() - 1, size.width() - 1, 0);
        painter.drawPoint(size.width() - 3, size.height() - 3);
        painter.end();
        const ScaledPicture result =
            scaled(icon, place(size, Fit::Contain, Gravity::Center, logoHeight), qRgb(0, 0, 0));
        // Each starts at the opposite end of the range, so the first pixel replaces both.
        int lightest = 0, darkest = 255;
        for (const Linear& pixel : result.pixels) {
            const platform::bitmap::Rgb rgb = rgbOf(pixel);
            lightest = std::max({lightest, int(rgb.red), int(rgb.green), int(rgb.blue)});
            darkest = std::min({darkest, int(rgb.red), int(rgb.green), int(rgb.blue)});
        }
        // Equality asks for more than staying within the range: flat ground and the inside of the
        // shape must also come through at their full levels, not blurred towards each other.
        EXPECT_EQ(lightest, ground);
        EXPECT_EQ(darkest, shape);
    }
}

TEST(Scaling, StopsWhenCancelledAlsoOnItsHelperThreads) {
    const QImage source = filled({4000, 3000}, Qt::red, QImage::Format_RGB32);
    const Placement at = place(source.size(), Fit::Cover, Gravity::Center, logoHeight);
    // Set before the scaling starts, so the outcome does not depend on timing. EXPECT_THROW sees
    // only what is thrown on the calling thread, so a stop on a helper thread has to reach the
    // caller as this exception.
    CancelFlag cancel{true};
    EXPECT_THROW(scaled(source, at, qRgb(0, 0, 0), &cancel), ConversionCancelled);
    // The same call with the flag lowered must run to its end, which shows that the flag alone
    // stopped the first one.
    cancel = false;
    EXPECT_EQ(scaled(source, at, qRgb(0, 0, 0), &cancel).pixels.size(), logoPixelCount);
}

}  // namespace
}  // namespace vantrel::logo
