// SPDX-License-Identifier: GPL-3.0-or-later
#include "PngWriting.h"
#include "vantrel/logo/reading/PictureReading.h"

#include <QColorSpace>
#include <QColorTransform>

#include <png.h>

#include <gtest/gtest.h>

namespace vantrel::logo {
namespace {

// Shadows, where a gamma of 2.2 taken for sRGB's curve or the other way round shows most, then
// light and colours. Each pixel is a 2 x 2 block, so that a picture read reduced by 2 keeps it.
const std::vector<Pixel> levels{{10, 10, 10},  {20, 20, 20},  {40, 40, 40},   {128, 128, 128},
                                {200, 40, 40}, {30, 90, 220}, {250, 250, 250}};
const QSize blocks(2 * int(levels.size()), 2);
const Scene blockRow{[](int x, int) { return x / 2; }, [](int) { return 0; }};

// A TIFF header and an empty directory: an orientation chunk that turns nothing.
const QByteArray emptyExif = QByteArray::fromHex("4d4d002a00000008000000000000");

// The primaries of sRGB as a cHRM chunk gives them, rounded as ImageMagick writes them.
void chromaticitiesOfSrgb(png_structp png, png_infop info) {
    png_set_cHRM(png, info, 0.3127, 0.329, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06);
}

struct Tagged {
    const char* name;
    Tagging tag;
    QColorSpace space;  // what the pixels are in
};

std::vector<Tagged> taggings() {
    const QColorSpace srgb(QColorSpace::SRgb);
    static const QByteArray srgbProfile = srgb.iccProfile();
    static const QByteArray adobeProfile = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    const auto profile = [](const QByteArray& icc) {
        return [&icc](png_structp png, png_infop info) {
            png_set_iCCP(png, info, "profile", PNG_COMPRESSION_TYPE_BASE,
                         reinterpret_cast<png_const_bytep>(icc.data()), png_uint_32(icc.size()));
        };
    };
    const auto gamma = [](double value) {
        return [value](png_structp png, png_infop info) { png_set_gAMA(png, info, value); };
    };
    return {
        {"nothing", {}, srgb},
        {"sRGB",
         [](png_structp png, png_infop info) { png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL); },
         srgb},
        {"gamma 2.2", gamma(1 / 2.2), srgb},
        {"gamma 2.2 and sRGB's primaries",
         [](png_structp png, png_infop info) {
             png_set_gAMA(png, info, 1 / 2.2);
             chromaticitiesOfSrgb(png, info);
         },
         srgb},
        {"sRGB's primaries", chromaticitiesOfSrgb, srgb},
        {"sRGB's profile", profile(srgbProfile), srgb},
        {"gamma 1.8", gamma(1 / 1.8), QColorSpace(QColorSpace::Primaries::SRgb, 1.8f)},
        {"linear with sRGB's primaries",
         [](png_structp png, png_infop info) {
             png_set_gAMA(png, info, 1.0);
             chromaticitiesOfSrgb(png, info);
         },
         QColorSpace(QColorSpace::Primaries::SRgb, QColorSpace::TransferFunction::Linear)},
        {"Adobe RGB's profile", profile(adobeProfile), QColorSpace(QColorSpace::AdobeRgb)},
    };
}

struct Path {
    const char* name;
    Tagging extra;
    int interlace;
    bool reduced;
};

// The fast path takes the plain file; an orientation chunk or interlacing sends it to Qt's reader;
// limits that read everything reduced send it to libpng's.
const Path paths[] = {
    {"as written", {}, PNG_INTERLACE_NONE, false},
    {"with an orientation",
     [](png_structp png, png_infop info) {
         png_set_eXIf_1(png, info, png_uint_32(emptyExif.size()),
                        reinterpret_cast<png_bytep>(const_cast<char*>(emptyExif.data())));
     },
     PNG_INTERLACE_NONE, false},
    {"interlaced", {}, PNG_INTERLACE_ADAM7, false},
    {"read reduced", {}, PNG_INTERLACE_NONE, true},
};

QImage readAlong(const Path& path, const Tagging& tag) {
    const Tagging both = [&](png_structp png, png_infop info) {
        if (tag) tag(png, info);
        if (path.extra) path.extra(png, info);
    };
    const QByteArray file =
        pngByRows(blocks, {PNG_COLOR_TYPE_RGB, 8, path.interlace}, levels, blockRow, both);
    const ReadingLimits everythingReduced{readingBudgetBytes, 0};
    const double reduction = path.reduced ? 2 : 1;
    QImage picture = readPicture(
        file, "levels.png", [reduction](QSize) { return reduction; }, nullptr,
        path.reduced ? everythingReduced : ReadingLimits{});
    return picture.convertToFormat(QImage::Format_RGB32);
}

// However a PNG is tagged and whichever decoder takes it, its pixels come out the same, and the
// tags that image tools write beside sRGB pixels leave them as they are.
TEST(PngColour, EveryPathGivesTheSamePixelsForEachTagging) {
    for (const Tagged& tagged : taggings()) {
        const QColorTransform toSrgb = tagged.space.transformationToColorSpace(QColorSpace::SRgb);
        for (const Path& path : paths) {
            SCOPED_TRACE(testing::Message() << tagged.name << ", " << path.name);
            const QImage picture = readAlong(path, tagged.tag);
            const int step = path.reduced ? 2 : 1;
            ASSERT_EQ(picture.width(), blocks.width() / step);
            for (std::size_t i = 0; i < levels.size(); ++i) {
                const Pixel& stored = levels[i];
                const QRgb expected = toSrgb.map(qRgb(stored[0], stored[1], stored[2]));
                const QRgb read = picture.pixel(int(i) * 2 / step, 0);
                EXPECT_NEAR(qRed(read), qRed(expected), 1) << "level " << stored[0];
                EXPECT_NEAR(qGreen(read), qGreen(expected), 1) << "level " << stored[0];
                EXPECT_NEAR(qBlue(read), qBlue(expected), 1) << "level " << stored[0];
            }
        }
    }
}

}  // namespace
}  // namespace vantrel::logo
