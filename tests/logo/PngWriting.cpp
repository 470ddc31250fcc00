// SPDX-License-Identifier: GPL-3.0-or-later
#include "PngWriting.h"

#include "PngChunk.h"

#include <cstdint>
#include <map>

namespace vantrel::logo {

namespace {

int samplesOf(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;  // a palette index
    }
}

// libpng calls this for each piece of output; the pointer it hands back is the one pngByRows gave
// png_set_write_fn, so that must stay a live QByteArray until writing ends.
void appendTo(png_structp png, png_bytep data, std::size_t length) {
    static_cast<QByteArray*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

// The byte order of PNG's integers: 8192, or 0x2000, gives 00 00 20 00.
QByteArray bigEndian32(std::uint32_t value) {
    QByteArray bytes;
    for (const int shift : {24, 16, 8, 0}) bytes.push_back(char(value >> shift & 0xff));
    return bytes;
}

}  // namespace

QByteArray pngByRows(QSize size, Layout layout, const std::vector<Pixel>& pixels, const Scene& scene,
                     const Tagging& tag) {
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, appendTo, nullptr);
    png_set_IHDR(png, info, png_uint_32(size.width()), png_uint_32(size.height()), layout.depth,
                 layout.colourType, layout.interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Between the header and png_write_info, which writes what the tagging set ahead of the
    // pixels.
    if (tag) tag(png, info);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, layout.filters);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    // Interlaced, libpng takes every row once for each pass.
    const int passes = layout.interlace == PNG_INTERLACE_NONE ? 1 : png_set_interlace_handling(png);
    // Whole bytes per sample, so the depth must be 8 or 16, and each pixel needs at least
    // `samples` values.
    const int samples = samplesOf(layout.colourType), sampleBytes = layout.depth / 8;
    std::map<int, std::vector<png_byte>> rows;
    // Every pass takes full rows, from which libpng picks its own pixels: with 1403 rows, y = 1403
    // is row 0 of the second pass.
    for (int y = 0; y < size.height() * passes; ++y) {
        // Only the first row of a kind asks the scene for its pixels; later ones reuse the bytes,
        // so rows of one kind must be alike in every column.
        std::vector<png_byte>& row = rows[scene.rowKind(y % size.height())];
        if (row.empty()) {
            row.resize(std::size_t(size.width() * samples * sampleBytes));
            for (int x = 0; x < size.width(); ++x)
                for (int s = 0; s < samples; ++s) {
                    const int value =
                        pixels[std::size_t(scene.pixelAt(x, y % size.height()))][std::size_t(s)];
                    png_byte* at = &row[std::size_t((x * samples + s) * sampleBytes)];
                    // High byte first: 0xC812 is stored as C8, then 12.
                    if (sampleBytes == 2) *at++ = png_byte(value >> 8);
                    *at = png_byte(value & 0xff);
                }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

QByteArray headerOnlyPng(QSize size, int depth, int interlace) {
    // Width and height take four bytes each and the five fields below one each, which makes the 13
    // bytes of an IHDR chunk.
    QByteArray header =
        bigEndian32(std::uint32_t(size.width())) + bigEndian32(std::uint32_t(size.height()));
    for (const int field :
         {depth, PNG_COLOR_TYPE_RGB, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE, interlace})
        header.push_back(char(field));
    const QByteArray emptyImage = QByteArray::fromHex("789c030000000001");
    return QByteArray("\x89PNG\r\n\x1a\n") + pngChunk("IHDR", header) + pngChunk("IDAT", emptyImage) +
           pngChunk("IEND", {});
}

}  // namespace vantrel::logo
