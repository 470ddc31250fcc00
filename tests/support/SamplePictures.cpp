// SPDX-License-Identifier: GPL-3.0-or-later
#include "SamplePictures.h"

#include "platform/bitmap/Bitmap.h"

namespace {

// Fills images in memory and has the platform layer encode them as BMP. Colours come as
// 0xAARRGGBB, of which the alpha byte is dropped: 0xFF102030 gives 0x10, 0x20, 0x30. The logos are
// 320 x 400 with 256 palette entries.
platform::bitmap::Rgb rgb(std::uint32_t colour) {
    return {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
            static_cast<std::uint8_t>(colour)};
}

}  // namespace

std::string bitmapFile(int width, int height, int bitsPerPixel, int paletteEntries, std::uint32_t colour) {
    const auto pixelCount = static_cast<std::size_t>(width * height);
    if (bitsPerPixel == 24)
        return textOf(platform::bitmap::encodeBmp(
            platform::bitmap::RgbImage{width, height, std::vector(pixelCount, rgb(colour))}));
    platform::bitmap::IndexedImage image{width, height, bitsPerPixel, {rgb(colour)}, Bytes(pixelCount, 0)};
    // Starts at 1 because entry 0 is the colour; a count of 1 or less adds no grey.
    for (int entry = 1; entry < paletteEntries; ++entry) {
        const auto grey = static_cast<std::uint8_t>(entry);
        image.palette.push_back({grey, grey, grey});
    }
    return textOf(platform::bitmap::encodeBmp(image));
}

std::string logoBitmap(std::uint32_t colour) { return bitmapFile(320, 400, 8, 256, colour); }

Bytes sampleLogo() {
    platform::bitmap::IndexedImage image{320, 400, 8, {}, Bytes(320 * 400)};
    for (int i = 0; i < 256; ++i)
        image.palette.push_back({static_cast<std::uint8_t>(37 * i), static_cast<std::uint8_t>(255 - i),
                                 static_cast<std::uint8_t>(i)});
    // y counts from the top: the top right pixel gets 319 + 399 = 718, which the cast wraps to
    // 206.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.at(x, y) = static_cast<std::uint8_t>(x + image.height - 1 - y);
    return platform::bitmap::encodeBmp(image);
}
