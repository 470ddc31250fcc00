// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a photo-like RGB PNG too large to decode whole within mklogo's reading budget, row by
// row, as a camera's stitched panorama might be saved: gradients under noise, the Sub filter;
// plain or interlaced (Adam7).
// Usage: large_png OUTPUT 8|16 plain|interlaced [WIDTH HEIGHT]
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Each row from its own seed, so that every pass of an interlaced file sees the same row.
void makeRow(std::vector<png_byte>& row, int y, int width, int sampleBytes) {
    std::mt19937 random(1997 + unsigned(y));
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) {
            const int value = std::min(
                65535, int((x * 0.004 + y * 0.003 * (c + 1)) * 257) % 65536 + int(random() % 1024));
            png_byte* at = &row[std::size_t((x * 3 + c) * sampleBytes)];
            if (sampleBytes == 2) *at++ = png_byte(value >> 8);
            *at = png_byte(sampleBytes == 2 ? value & 0xff : value >> 8);
        }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string interlacing = argc >= 4 ? argv[3] : "";
    if ((argc != 4 && argc != 6) || (interlacing != "plain" && interlacing != "interlaced")) {
        std::fprintf(stderr, "usage: large_png OUTPUT 8|16 plain|interlaced [WIDTH HEIGHT]\n");
        return 2;
    }
    const int depth = std::stoi(argv[2]);
    const int width = argc == 6 ? std::stoi(argv[4]) : 16000,
              height = argc == 6 ? std::stoi(argv[5]) : 12000;
    FILE* out = std::fopen(argv[1], "wb");
    if (!out || (depth != 8 && depth != 16)) return 1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, out);
    const bool interlaced = interlacing == "interlaced";
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, PNG_COLOR_TYPE_RGB,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    // libpng takes every whole row once for each pass and keeps the pass's pixels of it.
    const int passes = interlaced ? png_set_interlace_handling(png) : 1;
    const int sampleBytes = depth / 8;
    std::vector<png_byte> row(std::size_t(width) * 3 * std::size_t(sampleBytes));
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y) {
            if (!interlaced || PNG_ROW_IN_INTERLACE_PASS(y, pass)) makeRow(row, y, width, sampleBytes);
            png_write_row(png, row.data());
        }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(out) == 0 ? 0 : 1;
}
