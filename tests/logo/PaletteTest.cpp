// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/palette/Palette.h"

#include "vantrel/logo/LogoConversion.h"

#include "platform/base/Failure.h"

#include <gtest/gtest.h>
#include <libimagequant.h>
#include <omp.h>

#include <thread>

namespace vantrel::logo {
namespace {

// Checks the steps between a scaled picture and a logo's pixels: laying the picture into a frame,
// reducing that frame to palette indices, and painting the cycled band. Frames are flat rows of
// four bytes a pixel, red, green, blue and alpha, and quantiseInto turns them into one index a
// pixel. One test compares its result with libimagequant called directly, on frames built the same
// way at each run. The greys here follow the pixel's number modulo 256, so pixel 300 is grey 44.
std::vector<std::uint8_t> greyFrame(int height) {
    std::vector<std::uint8_t> frame(std::size_t(logoWidth) * std::size_t(height) * 4);
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = i % 4 == 3 ? 255 : std::uint8_t(i / 4 % 256);
    return frame;
}

TEST(Palette, TheFrameShowsTheBackgroundWhereThePictureDoesNotReach) {
    // A square picture leaves background at both sides of the screen, so on row 200 column 0 is
    // background and column 160 is picture.
    ScaledPicture picture{place({100, 100}, Fit::Contain, Gravity::Center, logoHeight), {}};
    picture.pixels.assign(std::size_t(picture.at.width) * std::size_t(picture.at.height),
                          linearOf(qRgb(255, 0, 0)));
    const std::vector<std::uint8_t> frame = framePixels(picture, qRgb(0, 0, 255), logoHeight);
    const auto at = [&](int x, int y) {
        return &frame[(std::size_t(y) * logoWidth + std::size_t(x)) * 4];
    };
    EXPECT_EQ(std::vector<std::uint8_t>(at(0, 200), at(0, 200) + 4),
              (std::vector<std::uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(std::vector<std::uint8_t>(at(160, 200), at(160, 200) + 4),
              (std::vector<std::uint8_t>{255, 0, 0, 255}));
}

// Every pixel distinct, so that a frame taken from the wrong row or column shows.
TEST(Palette, TheFrameHoldsEachPlacedPixelWhereItIsPlaced) {
    // One source smaller than the frame and one much wider than it is tall, the latter both fitted
    // inside and made to cover.
    const struct {
        QSize source;
        Fit fit;
    } cases[] = {{{90, 70}, Fit::Contain}, {{700, 300}, Fit::Contain}, {{700, 300}, Fit::Cover}};
    for (const auto& c : cases) {
        ScaledPicture picture{place(c.source, c.fit, Gravity::Center, logoHeight), {}};
        const Placement& at = picture.at;
        // Rows are appended from the top, each from left to right, so the pixel at (sx, sy) is
        // found again at sy * width + sx below.
        for (int y = 0; y < at.height; ++y)
            for (int x = 0; x < at.width; ++x)
                picture.pixels.push_back(Linear{float(x) / float(at.width), float(y) / float(at.height),
                                                float((x * 7 + y * 3) % 256) / 255});
        const std::vector<std::uint8_t> frame = framePixels(picture, qRgb(0, 0, 255), logoHeight);
        for (int y = 0; y < logoHeight; ++y) {
            for (int x = 0; x < logoWidth; ++x) {
                // The frame's position measured from the placement's corner; a value below zero,
                // or at the width or height and beyond, means that the background is expected.
                const int sx = x - at.left;
                const int sy = y - at.top;
                const bool inside = sx >= 0 && sy >= 0 && sx < at.width && sy < at.height;
                const platform::bitmap::Rgb want =
                    inside ? rgbOf(picture.pixels[std::size_t(sy * at.width + sx)])
                           : rgbOf(qRgb(0, 0, 255));
                const std::uint8_t* got = &frame[(std::size_t(y) * logoWidth + std::size_t(x)) * 4];
                // ASSERT ends the test at the first wrong pixel, which would otherwise be followed
                // by a message for each later one.
                ASSERT_EQ(std::vector<std::uint8_t>(got, got + 4),
                          (std::vector<std::uint8_t>{want.red, want.green, want.blue, 255}))
                    << c.source.width() << " x " << c.source.height() << " at " << x << ", " << y;
            }
        }
    }
}

TEST(Palette, EverySpeedGivesAPaletteOfAtMostTheColoursAsked) {
    for (const int speed : {slowestSpeed, 4, fastestSpeed})
        for (const int colours : {1, 2, 236, 256}) {
            LogoPicture picture;
            quantiseInto(greyFrame(logoHeight), logoHeight, {colours, true, speed}, picture);
            // Indices count from 0, so with one colour asked each pixel must be 0, and with 236
            // none may pass 235.
            for (const std::uint8_t pixel : picture.pixels)
                ASSERT_LT(pixel, colours) << speed << ", " << colours;
        }
}

// Fine noise over gradients, as a scaled photograph has.
std::vector<std::uint8_t> photoFrame() {
    std::vector<std::uint8_t> frame(std::size_t(logoWidth) * logoHeight * 4);
    // A fixed seed gives the same noise at each run, and unsigned arithmetic wraps without harm.
    std::uint32_t noise = 1;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        noise = noise * 1664525 + 1013904223;
        const std::size_t pixel = i / 4;
        // Each channel climbs at its own rate across the row: at column 100 of row 30, red is 100
        // / 5 + 30 / 3 = 30, green 40 + 10 = 50 and blue 60 + 10 = 70.
        const int gradient = int(pixel % logoWidth * (i % 4 + 1) / 5 + pixel / logoWidth / 3);
        // The top four bits of the noise, less 8, add from -8 to 7. The clamp keeps a dark 3 - 8
        // at 0, where a bare cast would wrap it to 251.
        frame[i] =
            i % 4 == 3 ? 255 : std::uint8_t(std::clamp(gradient % 256 + int(noise >> 28) - 8, 0, 255));
    }
    return frame;
}

// libimagequant's own result, on a thread where OpenMP offers it `threads` when its speed is set.
std::vector<std::uint8_t> quantisedByLibimagequant(std::vector<std::uint8_t> frame, int speed,
                                                   int threads) {
    std::vector<std::uint8_t> pixels(frame.size() / 4);
    // omp_set_num_threads holds for the calling thread, so a thread of its own keeps the setting
    // away from the other tests.
    std::jthread([&] {
        omp_set_num_threads(threads);
        liq_attr* attr = liq_attr_create();
        liq_set_speed(attr, speed);
        liq_image* image = liq_image_create_rgba(attr, frame.data(), logoWidth, logoHeight, 0);
        liq_result* result = nullptr;
        // A failed ASSERT leaves the lambda alone; the caller still gets the pixels, zeros until
        // they are written.
        ASSERT_EQ(liq_image_quantize(image, attr, &result), LIQ_OK);
        // Dithering is applied while remapping, so its level has to be set before the image is
        // written.
        ASSERT_EQ(liq_set_dithering_level(result, 1.0f), LIQ_OK);
        ASSERT_EQ(liq_write_remapped_image(result, image, pixels.data(), pixels.size()), LIQ_OK);
        liq_result_destroy(result);
        liq_image_destroy(image);
        liq_attr_destroy(attr);
    }).join();
    return pixels;
}

// At speed 7 libimagequant keeps its dither map only when it may use more than one thread.
TEST(Palette, TheDefaultSpeedKeepsLibimagequantsDitherMap) {
    const std::vector<std::uint8_t> frame = photoFrame();
    LogoPicture picture;
    quantiseInto(frame, logoHeight, {256, true, defaultSpeed}, picture);
    const std::vector<std::uint8_t> ours(picture.pixels.begin(), picture.pixels.end());
    EXPECT_EQ(ours, quantisedByLibimagequant(frame, defaultSpeed, 2));
    // Equality with two threads would prove nothing if one thread gave the same pixels; this shows
    // that the frame tells the two apart.
    EXPECT_NE(ours, quantisedByLibimagequant(frame, defaultSpeed, 1));
}

TEST(Palette, AQuantiserFailureIsTheLayersFailure) {
    LogoPicture picture;
    try {
        // One step beyond the fastest speed is out of range, and must surface as a
        // platform::Failure.
        quantiseInto(greyFrame(logoHeight), logoHeight, {256, true, fastestSpeed + 1}, picture);
        ADD_FAILURE() << "quantised";
    } catch (const platform::Failure& failure) {
        EXPECT_EQ(failure.code(), platform::FailureCode::InternalError) << failure.what();
    }
    // The flag is already set when the call begins, so the quantiser has to notice it by itself.
    CancelFlag cancel{true};
    EXPECT_THROW(quantiseInto(greyFrame(logoHeight), logoHeight, {}, picture, &cancel),
                 ConversionCancelled);
}

TEST(Palette, TheDefaultBandRunsFromNightBlueToSkyBlue) {
    LogoPicture picture;
    paintBand(CycledBand{}, picture);
    EXPECT_EQ(picture.startingEntry, defaultStartingEntry);
    EXPECT_EQ(picture.palette[defaultStartingEntry], (Rgb{0x00, 0x0c, 0x30}));
    // The two ends are checked, ten entries apart; the nine between them are not.
    EXPECT_EQ(picture.palette[defaultStartingEntry + 10], (Rgb{0x28, 0xaa, 0xff}));
}

}  // namespace
}  // namespace vantrel::logo
