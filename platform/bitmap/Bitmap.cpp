// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/bitmap/Bitmap.h"

#include <stdexcept>

namespace platform::bitmap {
namespace {

// Encodes pictures in memory as the complete bytes of a BMP or ICO file. Each encoder checks the
// picture's shape first and throws std::invalid_argument before it writes a byte. Sizes and
// offsets are worked out ahead of the data, because the headers state them. ByteWriter and the row
// functions append to one shared vector, so the order of the calls is the file layout: headers,
// palette, colour rows and, for an icon, mask rows.
constexpr std::uint32_t fileHeaderSize = 14;
constexpr std::uint32_t infoHeaderSize = 40;

// Appends to a vector it only refers to, which must outlive it. Wider values go out low part
// first, as the formats require: u32(300) gives the bytes 2C 01 00 00.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    // Keeps the low eight bits and drops the rest without an error, so callers must pass values
    // that fit.
    void u8(std::uint32_t value) { bytes_.push_back(static_cast<std::uint8_t>(value)); }
    void u16(std::uint32_t value) {
        u8(value & 0xFF);
        u8(value >> 8);
    }
    void u32(std::uint32_t value) {
        u16(value & 0xFFFF);
        u16(value >> 16);
    }

private:
    std::vector<std::uint8_t>& bytes_;
};

// Four bytes per entry, matching what putPalette writes; if the two disagreed, the pixel offset in
// the header would be wrong.
std::uint32_t paletteSize(const IndexedImage& image) {
    return static_cast<std::uint32_t>(image.palette.size() * 4);
}

// Rounds a row up to whole 32-bit words. Five pixels at 4 bits are 20 bits: (20 + 31) / 32 = 1
// word, so 4 bytes.
std::uint32_t rowStride(int width, int bitsPerPixel) {
    const auto bits = static_cast<std::uint32_t>(width * bitsPerPixel);
    return (bits + 31) / 32 * 4;
}

std::uint32_t pixelDataSize(const IndexedImage& image) {
    return rowStride(image.width, image.bitsPerPixel) * static_cast<std::uint32_t>(image.height);
}

void checkShape(const IndexedImage& image) {
    const bool knownDepth = image.bitsPerPixel == 8 || image.bitsPerPixel == 4;
    if (!knownDepth || image.palette.empty() || image.palette.size() > (1u << image.bitsPerPixel) ||
        image.pixels.size() != static_cast<std::size_t>(image.width * image.height))
        throw std::invalid_argument("indexed image with an inconsistent shape");
    // An index must name a stored colour. With at most 16 entries at 4 bits, this also keeps every
    // index within one nibble, which the packing in putPixelRows relies on.
    for (const auto index : image.pixels)
        if (index >= image.palette.size()) throw std::invalid_argument("pixel index outside the palette");
}

// The height is passed apart from the picture because an icon stores double its own; a positive
// height means rows run from the bottom up. A coloursUsed of 0 means the full palette of the
// depth, or no palette at 24 bits.
void putInfoHeader(ByteWriter& out, int width, int storedHeight, int bitsPerPixel, std::uint32_t imageSize,
                   std::uint32_t coloursUsed, const BmpFields& fields = {}) {
    out.u32(infoHeaderSize);
    out.u32(static_cast<std::uint32_t>(width));
    out.u32(static_cast<std::uint32_t>(storedHeight));
    // The number of colour planes, which the format fixes at 1.
    out.u16(1);
    out.u16(static_cast<std::uint32_t>(bitsPerPixel));
    out.u32(0);  // BI_RGB
    out.u32(imageSize);
    out.u32(fields.pixelsPerMetre);
    out.u32(fields.pixelsPerMetre);
    out.u32(coloursUsed);
    out.u32(fields.importantColours);
}

void putPalette(ByteWriter& out, const IndexedImage& image) {
    for (const auto& colour : image.palette) {
        out.u8(colour.blue);
        out.u8(colour.green);
        out.u8(colour.red);
        out.u8(0);
    }
}

void putPixelRows(std::vector<std::uint8_t>& bytes, const IndexedImage& image) {
    const auto stride = rowStride(image.width, image.bitsPerPixel);
    for (int y = image.height - 1; y >= 0; --y) {
        // A fresh row of zeros at full stride supplies the padding and lets the 4-bit case combine
        // nibbles with OR: indexes 3 and 10 share the byte 0x3A.
        std::vector<std::uint8_t> row(stride, 0);
        for (int x = 0; x < image.width; ++x) {
            const auto index = image.pixels[static_cast<std::size_t>(y * image.width + x)];
            if (image.bitsPerPixel == 8)
                row[static_cast<std::size_t>(x)] = index;
            else  // 4 bits: the left pixel of each pair in the high nibble
                row[static_cast<std::size_t>(x / 2)] |=
                    static_cast<std::uint8_t>(x % 2 == 0 ? index << 4 : index);
        }
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
}

// One bit per pixel, the leftmost in the high bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1. The
// stride is that of a 1-bit picture, so 33 pixels take 8 bytes.
void putMaskRows(std::vector<std::uint8_t>& bytes, const IndexedImage& image,
                 const std::vector<bool>& transparent) {
    const auto stride = rowStride(image.width, 1);
    for (int y = image.height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(stride, 0);
        for (int x = 0; x < image.width; ++x)
            if (transparent[static_cast<std::size_t>(y * image.width + x)])
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
}

void putFileHeader(ByteWriter& out, std::uint32_t pixelOffset, std::uint32_t fileSize) {
    out.u8('B');
    out.u8('M');
    out.u32(fileSize);
    // Two reserved 16-bit fields, written as one zero.
    out.u32(0);
    out.u32(pixelOffset);
}

}  // namespace

std::vector<std::uint8_t> encodeBmp(const IndexedImage& image, const BmpFields& fields) {
    checkShape(image);
    // With 16 palette entries the pixels start at 14 + 40 + 64 = 118.
    const auto pixelOffset = fileHeaderSize + infoHeaderSize + paletteSize(image);
    const auto fileSize = pixelOffset + pixelDataSize(image);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(fileSize);
    ByteWriter out(bytes);
    putFileHeader(out, pixelOffset, fileSize);
    // The palette's real size goes in as coloursUsed, since a reader would otherwise expect a full
    // palette and misplace the pixels.
    putInfoHeader(out, image.width, image.height, image.bitsPerPixel, pixelDataSize(image),
                  static_cast<std::uint32_t>(image.palette.size()), fields);
    putPalette(out, image);
    putPixelRows(bytes, image);
    return bytes;
}

std::vector<std::uint8_t> encodeBmp(const RgbImage& image) {
    if (image.pixels.size() != static_cast<std::size_t>(image.width * image.height))
        throw std::invalid_argument("24-bit image with an inconsistent shape");
    const auto stride = rowStride(image.width, 24);
    const auto pixelBytes = stride * static_cast<std::uint32_t>(image.height);
    const auto pixelOffset = fileHeaderSize + infoHeaderSize;
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    putFileHeader(out, pixelOffset, pixelOffset + pixelBytes);
    putInfoHeader(out, image.width, image.height, 24, pixelBytes, 0);
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb& colour = image.pixels[static_cast<std::size_t>(y * image.width + x)];
            out.u8(colour.blue);
            out.u8(colour.green);
            out.u8(colour.red);
        }
        // Fills the row up to its stride: 5 pixels give 15 bytes in a stride of 16, so one zero
        // follows.
        for (auto padding = static_cast<std::uint32_t>(image.width * 3); padding < stride; ++padding)
            out.u8(0);
    }
    return bytes;
}

// The sides stop at 255 because the directory holds each in one byte. The palette must have all
// 256 entries because the colour counts are written as 0, which stands for a full one.
std::vector<std::uint8_t> encodeIco(const IndexedImage& image, const std::vector<bool>& transparent) {
    checkShape(image);
    if (image.bitsPerPixel != 8 || image.palette.size() != 256 || image.width > 255 ||
        image.height > 255 || transparent.size() != image.pixels.size())
        throw std::invalid_argument("icon must be a small 8-bit picture with a full mask");
    // The 6-byte header and one 16-byte entry; with a single image this is also the offset where
    // its data starts.
    constexpr std::uint32_t directorySize = 6 + 16;
    const auto maskSize = rowStride(image.width, 1) * static_cast<std::uint32_t>(image.height);
    // An icon's image has no BMP file header, so only these four parts count: 32 x 32 gives 40 +
    // 1024 + 1024 + 128 = 2216.
    const auto imageSize = infoHeaderSize + paletteSize(image) + pixelDataSize(image) + maskSize;
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    out.u16(0);
    out.u16(1);  // icon
    out.u16(1);  // one image
    out.u8(static_cast<std::uint32_t>(image.width));
    out.u8(static_cast<std::uint32_t>(image.height));
    out.u8(0);  // 256 colours
    out.u8(0);
    out.u16(1);
    out.u16(8);
    out.u32(imageSize);
    out.u32(directorySize);
    // The stored height counts the colour rows and the mask rows together.
    putInfoHeader(out, image.width, image.height * 2, image.bitsPerPixel, pixelDataSize(image) + maskSize,
                  0);
    putPalette(out, image);
    putPixelRows(bytes, image);
    putMaskRows(bytes, image, transparent);
    return bytes;
}

}  // namespace platform::bitmap
