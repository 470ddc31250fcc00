// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

// Palette-indexed and 24-bit pictures and their exact Windows file layouts (BMP, ICO), written by
// hand so that every byte of the header is the one Windows 95 expects.
namespace platform::bitmap {

// The longest side of a picture that the programs take. Windows 95 draws in 16-bit coordinates,
// so no picture it could show was longer.
constexpr int longestSide = 32767;

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct IndexedImage {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 8;              // 8 (256 colours) or 4 (16 colours)
    std::vector<Rgb> palette;          // 1 << bitsPerPixel entries at most, all of them used
    std::vector<std::uint8_t> pixels;  // one index per pixel, rows from the top

    std::uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // rows from the top
};

// The fields of BITMAPINFOHEADER that say nothing of the pixels.
struct BmpFields {
    std::uint32_t pixelsPerMetre = 0;    // the resolution both ways; 0 gives none
    std::uint32_t importantColours = 0;  // 0: all; a logo keeps its cycling start entry here
};

// BITMAPFILEHEADER, BITMAPINFOHEADER (BI_RGB, all colours used), the palette and bottom-up rows
// padded to four bytes.
std::vector<std::uint8_t> encodeBmp(const IndexedImage& image, const BmpFields& fields = {});
// The same layout at 24 bits per pixel, without a palette.
std::vector<std::uint8_t> encodeBmp(const RgbImage& image);

// A single-image icon: the 8-bit picture followed by its AND mask, where a set bit (transparent
// pixel) lets the desktop show through.
std::vector<std::uint8_t> encodeIco(const IndexedImage& image, const std::vector<bool>& transparent);

}  // namespace platform::bitmap
