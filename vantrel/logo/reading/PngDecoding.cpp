// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/reading/PngDecoding.h"

#include "vantrel/logo/reading/PngChunks.h"
#include "vantrel/logo/reading/PngRowInflation.h"
#include "vantrel/logo/reading/PngPixelRows.h"

#include "platform/base/ByteOrder.h"
#include "platform/bitmap/Bitmap.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace vantrel::logo {

namespace {

constexpr std::size_t signatureLength = 8;
// Deflate expands at most about 1032 to 1: a file claiming more pixels than its data can hold
// is not given the memory it claims.
constexpr std::int64_t deflateExpansionLimit = 1100;

struct Header {
    int width = 0, height = 0;
    int bitDepth = 0;
    bool alpha = false;
    int bytesPerPixel() const { return (alpha ? 4 : 3) * bitDepth / 8; }
    std::size_t rowBytes() const { return std::size_t(width) * std::size_t(bytesPerPixel()); }
};

// The IHDR chunk's data as it lies in the file, big-endian.
struct ImageHeaderFields {
    static constexpr std::size_t kBytes = 13;
    std::uint32_t width = 0, height = 0;
    std::uint8_t bitDepth = 0, colourType = 0;
    std::uint8_t compression = 0, filter = 0, interlace = 0;

    static ImageHeaderFields decode(std::span<const std::uint8_t, kBytes> raw) {
        return {platform::be32(raw, 0), platform::be32(raw, 4), raw[8], raw[9], raw[10], raw[11], raw[12]};
    }
};

std::optional<Header> headerOf(const unsigned char* data, std::uint32_t length) {
    if (length != ImageHeaderFields::kBytes) return std::nullopt;
    const auto f =
        ImageHeaderFields::decode(std::span<const std::uint8_t, ImageHeaderFields::kBytes>(data, length));
    if (f.width == 0 || f.height == 0 || f.width > platform::bitmap::longestSide ||
        f.height > platform::bitmap::longestSide)
        return std::nullopt;
    if ((f.bitDepth != 8 && f.bitDepth != 16) || (f.colourType != 2 && f.colourType != 6))
        return std::nullopt;
    if (f.compression != 0 || f.filter != 0 || f.interlace != 0)
        return std::nullopt;  // deflate, filters, no interlace
    Header header;
    header.width = int(f.width);
    header.height = int(f.height);
    header.bitDepth = f.bitDepth;
    header.alpha = f.colourType == 6;
    return header;
}

// The header and the chunks of a whole file, in order. A colour key, an orientation, colours
// other than sRGB's (Qt converts them), image data chunks apart, any other critical chunk or a
// broken checksum leaves the file to Qt.
struct Chunks {
    Header header;
    std::vector<PngChunk> all;
    std::size_t compressedLength = 0;
};

std::optional<Chunks> chunksOf(QByteArrayView file) {
    std::optional<PngChunks> walked = walkPngChunks(file);
    if (!walked || walked->headerCount != 1 || walked->header.isNull()) return std::nullopt;
    const std::optional<Header> header =
        headerOf(reinterpret_cast<const unsigned char*>(walked->header.data()),
                 std::uint32_t(walked->header.size()));
    if (!header || walked->compressedLength == 0 || walked->imageDataApart || walked->transparencyKey ||
        walked->orientation || walked->otherCriticalChunk || !shownAsSrgb(colourSpaceOf(*walked)))
        return std::nullopt;
    return Chunks{*header, std::move(walked->all), walked->compressedLength};
}

bool unfilterInto(const Header& header, unsigned char filter, const unsigned char* in, unsigned char* out,
                  const unsigned char* previous) {
    return unfilterRow(filter, in, out, previous, header.rowBytes(), std::size_t(header.bytesPerPixel()));
}

void storeRow(const Header& header, const unsigned char* row, uchar* line) {
    const auto width = std::size_t(header.width);
    if (header.bitDepth == 8)
        storeRow8(row, header.alpha, reinterpret_cast<QRgb*>(line), width);
    else
        storeRow16(row, header.alpha, reinterpret_cast<QRgba64*>(line), width);
}

QImage::Format formatFor(const Header& header) {
    if (header.bitDepth == 8) return header.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    return header.alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64;
}

// Rows are undone two at a time, which PngRowInflation allows: a row stays until the call after
// the next.
bool decodeRows(const Chunks& chunks, QImage& picture, RowWatcher* watcher) {
    const Header& header = chunks.header;
    const std::size_t rowBytes = header.rowBytes();
    std::vector<unsigned char> above(rowBytes), first(rowBytes), second(rowBytes);  // zeros above row 0
    PngRowInflation inflation(chunks.all, header.height, rowBytes + 1);
    // Filled through a pointer taken once: the watcher may keep a copy of the picture that shares
    // its pixels, which scanLine() would copy away.
    uchar* const pixels = picture.bits();
    const auto lineBytes = std::size_t(picture.bytesPerLine());
    const auto fill = [&](int y, const std::vector<unsigned char>& row) {
        storeRow(header, row.data(), pixels + std::size_t(y) * lineBytes);
        if (watcher) watcher->rowFilled(picture, y);
    };
    for (int y = 0; y < header.height; y += 2) {
        const unsigned char* upper = inflation.next();
        if (!upper) return false;
        if (y + 1 == header.height) {
            if (!unfilterInto(header, upper[0], upper + 1, first.data(), above.data())) return false;
            fill(y, first);
            break;
        }
        const unsigned char* lower = inflation.next();
        if (!lower || !unfilterTwoRows(upper, lower, first.data(), second.data(), above.data(), rowBytes,
                                       std::size_t(header.bytesPerPixel())))
            return false;
        fill(y, first);
        fill(y + 1, second);
        above.swap(second);
    }
    return inflation.endedWhole();
}

std::optional<QImage> decoded(QByteArrayView file, std::int64_t byteLimit, RowWatcher* watcher) {
    const std::optional<Chunks> chunks = chunksOf(file);
    if (!chunks) return std::nullopt;
    const Header& header = chunks->header;
    const std::int64_t inflated = std::int64_t(header.rowBytes() + 1) * header.height;
    const std::int64_t pictureBytes = std::int64_t(header.width) * header.height * (header.bitDepth / 2);
    if (pictureBytes > byteLimit ||
        inflated > deflateExpansionLimit * std::int64_t(chunks->compressedLength))
        return std::nullopt;
    QImage picture(header.width, header.height, formatFor(header));
    if (picture.isNull() || !decodeRows(*chunks, picture, watcher)) return std::nullopt;
    return picture;
}

}  // namespace

std::optional<QImage> decodedTruecolourPng(QByteArrayView file, std::int64_t byteLimit,
                                           RowWatcher* watcher) {
    if (file.size() < std::ptrdiff_t(signatureLength)) return std::nullopt;
    try {
        return decoded(file, byteLimit, watcher);
    } catch (const std::bad_alloc&) {
        return std::nullopt;  // Qt's reader then tries, and says what it could not do
    }
}

}  // namespace vantrel::logo
