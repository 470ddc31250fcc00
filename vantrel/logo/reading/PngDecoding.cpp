// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/reading/PngDecoding.h"

#include "vantrel/logo/reading/PngChunks.h"
#include "vantrel/logo/reading/PngRowInflation.h"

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

unsigned char paeth(int left, int up, int upLeft) {
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) return static_cast<unsigned char>(left);
    return static_cast<unsigned char>(toUp <= toUpLeft ? up : upLeft);
}

// Undoes one row's filter from `in` into `out`; `previous` is the row above, already unfiltered
// (zeros for the first row). The pixel size is a constant, so that the left neighbour is always
// one pixel back and each pixel's bytes are worked on at once.
template <std::size_t pixelBytes>
bool unfilterInto(unsigned char filter, const unsigned char* __restrict in, unsigned char* __restrict out,
                  const unsigned char* __restrict previous, std::size_t length) {
    const auto byte = [](int value) { return static_cast<unsigned char>(value); };
    switch (filter) {
    case 0: std::memcpy(out, in, length); return true;
    case 1:
        std::memcpy(out, in, pixelBytes);
        for (std::size_t i = pixelBytes; i < length; i += pixelBytes)
            for (std::size_t k = i; k < i + pixelBytes; ++k) out[k] = byte(in[k] + out[k - pixelBytes]);
        return true;
    case 2:
        for (std::size_t i = 0; i < length; ++i) out[i] = byte(in[i] + previous[i]);
        return true;
    case 3:
        for (std::size_t k = 0; k < pixelBytes; ++k) out[k] = byte(in[k] + previous[k] / 2);
        for (std::size_t i = pixelBytes; i < length; i += pixelBytes)
            for (std::size_t k = i; k < i + pixelBytes; ++k)
                out[k] = byte(in[k] + (out[k - pixelBytes] + previous[k]) / 2);
        return true;
    case 4:
        for (std::size_t k = 0; k < pixelBytes; ++k) out[k] = byte(in[k] + previous[k]);
        for (std::size_t i = pixelBytes; i < length; i += pixelBytes)
            for (std::size_t k = i; k < i + pixelBytes; ++k)
                out[k] = byte(in[k] + paeth(out[k - pixelBytes], previous[k], previous[k - pixelBytes]));
        return true;
    default: return false;
    }
}

bool unfilterInto(const Header& header, unsigned char filter, const unsigned char* in, unsigned char* out,
                  const unsigned char* previous) {
    const std::size_t length = header.rowBytes();
    switch (header.bytesPerPixel()) {
    case 3: return unfilterInto<3>(filter, in, out, previous, length);
    case 4: return unfilterInto<4>(filter, in, out, previous, length);
    case 6: return unfilterInto<6>(filter, in, out, previous, length);
    default: return unfilterInto<8>(filter, in, out, previous, length);
    }
}

void storeRow(const Header& header, const unsigned char* row, uchar* line) {
    const std::size_t width = std::size_t(header.width);
    if (header.bitDepth == 8) {
        auto* out = reinterpret_cast<QRgb*>(line);
        for (std::size_t x = 0; x < width; ++x) {
            const unsigned char* p = row + x * std::size_t(header.bytesPerPixel());
            out[x] = qRgba(p[0], p[1], p[2], header.alpha ? p[3] : 255);
        }
        return;
    }
    auto* out = reinterpret_cast<QRgba64*>(line);
    const auto word = [](const unsigned char* p) { return platform::be16({p, 2}, 0); };
    for (std::size_t x = 0; x < width; ++x) {
        const unsigned char* p = row + x * std::size_t(header.bytesPerPixel());
        out[x] =
            QRgba64::fromRgba64(word(p), word(p + 2), word(p + 4), header.alpha ? word(p + 6) : 0xffff);
    }
}

QImage::Format formatFor(const Header& header) {
    if (header.bitDepth == 8) return header.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    return header.alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64;
}

bool decodeRows(const Chunks& chunks, QImage& picture, RowWatcher* watcher) {
    const Header& header = chunks.header;
    const std::size_t rowBytes = header.rowBytes();
    std::vector<unsigned char> current(rowBytes), previous(rowBytes);  // zeros above the first row
    PngRowInflation inflation(chunks.all, header.height, rowBytes + 1);
    for (int y = 0; y < header.height; ++y) {
        const unsigned char* row = inflation.next();
        if (!row || !unfilterInto(header, row[0], row + 1, current.data(), previous.data())) return false;
        storeRow(header, current.data(), picture.scanLine(y));
        if (watcher) watcher->rowFilled(picture, y);
        current.swap(previous);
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
