// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a photo-like RGB PNG too large to decode whole within mklogo's reading budget, row by
// row, as a camera's stitched panorama might be saved: gradients under noise, the Sub filter.
// Usage: large_png OUTPUT 8|16 [WIDTH HEIGHT]
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: large_png OUTPUT 8|16 [WIDTH HEIGHT]\n");
        return 2;
    }
    const int depth = std::stoi(argv[2]);
    const int width = argc == 5 ? std::stoi(argv[3]) : 16000,
              height = argc == 5 ? std::stoi(argv[4]) : 12000;
    FILE* out = std::fopen(argv[1], "wb");
    if (!out || (depth != 8 && depth != 16)) return 1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, out);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    const int sampleBytes = depth / 8;
    std::vector<png_byte> row(std::size_t(width) * 3 * std::size_t(sampleBytes));
    std::mt19937 random(1997);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                const int value = std::min(
                    65535, int((x * 0.004 + y * 0.003 * (c + 1)) * 257) % 65536 + int(random() % 1024));
                png_byte* at = &row[std::size_t((x * 3 + c) * sampleBytes)];
                if (sampleBytes == 2) *at++ = png_byte(value >> 8);
                *at = png_byte(sampleBytes == 2 ? value & 0xff : value >> 8);
            }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(out) == 0 ? 0 : 1;
}
