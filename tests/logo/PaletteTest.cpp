// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/Palette.h"

#include "platform/core/Failure.h"

#include <gtest/gtest.h>

namespace vantrel::logo {
namespace {

std::vector<std::uint8_t> greyFrame(int height) {
    std::vector<std::uint8_t> frame(std::size_t(logoWidth) * std::size_t(height) * 4);
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = i % 4 == 3 ? 255 : std::uint8_t(i / 4 % 256);
    return frame;
}

TEST(Palette, TheFrameShowsTheBackgroundWhereThePictureDoesNotReach) {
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

TEST(Palette, EverySpeedGivesAPaletteOfAtMostTheColoursAsked) {
    for (const int speed : {slowestSpeed, 4, fastestSpeed})
        for (const int colours : {1, 2, 236, 256}) {
            LogoPicture picture;
            quantiseInto(greyFrame(logoHeight), logoHeight, {colours, true, speed}, picture);
            for (const std::uint8_t pixel : picture.pixels)
                ASSERT_LT(pixel, colours) << speed << ", " << colours;
        }
}

TEST(Palette, AQuantiserFailureIsTheLayersFailure) {
    LogoPicture picture;
    try {
        quantiseInto(greyFrame(logoHeight), logoHeight, {256, true, fastestSpeed + 1}, picture);
        ADD_FAILURE() << "quantised";
    } catch (const platform::Failure& failure) {
        EXPECT_EQ(failure.code(), platform::FailureCode::InternalError) << failure.what();
    }
    CancelFlag cancel{true};
    EXPECT_THROW(quantiseInto(greyFrame(logoHeight), logoHeight, {}, picture, &cancel),
                 ConversionCancelled);
}

TEST(Palette, TheDefaultBandRunsFromNightBlueToSkyBlue) {
    LogoPicture picture;
    paintBand(CycledBand{}, picture);
    EXPECT_EQ(picture.startingEntry, defaultStartingEntry);
    EXPECT_EQ(picture.palette[defaultStartingEntry], (Rgb{0x00, 0x0c, 0x30}));
    EXPECT_EQ(picture.palette[defaultStartingEntry + 10], (Rgb{0x28, 0xaa, 0xff}));
}

}  // namespace
}  // namespace vantrel::logo
