// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/PngDecoding.h"

#include "platform/bitmap/Bitmap.h"

#include <libdeflate.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace vantrel::logo {

namespace {

constexpr std::size_t signatureLength = 8;
// Deflate expands at most about 1032 to 1: a file claiming more pixels than its data can hold
// is not given the memory it claims.
constexpr std::int64_t deflateExpansionLimit = 1100;

// Each byte is widened before its shift, since a byte of 128 or more shifted by 24 would not fit a
// signed int. The bytes 0, 0, 1, 0 give 256.
std::uint32_t bigEndian32(const unsigned char* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 |
           std::uint32_t(bytes[3]);
}

struct Header {
    int width = 0, height = 0;
    int bitDepth = 0;
    bool alpha = false;
    // Three or four samples of one or two bytes: 8-bit without alpha gives 3, 16-bit with alpha
    // gives 8.
    int bytesPerPixel() const { return (alpha ? 4 : 3) * bitDepth / 8; }
    // Pixel bytes only; the filter byte before each row in the inflated data is not counted.
    std::size_t rowBytes() const { return std::size_t(width) * std::size_t(bytesPerPixel()); }
};

// The 13 bytes are width (0 to 3), height (4 to 7), bit depth, colour type, compression, filter
// method and interlacing. Nothing is returned for a kind of picture not decoded here.
std::optional<Header> headerOf(const unsigned char* data, std::uint32_t length) {
    if (length != 13) return std::nullopt;
    Header header;
    const std::uint32_t width = bigEndian32(data);
    const std::uint32_t height = bigEndian32(data + 4);
    const unsigned char colourType = data[9];
    // Checked while still unsigned, so that the conversions to int below cannot turn a huge size
    // negative.
    if (width == 0 || height == 0 || width > platform::bitmap::longestSide ||
        height > platform::bitmap::longestSide)
        return std::nullopt;
    // Colour type 2 is RGB and 6 is RGB with alpha; grey and palette pictures are left to Qt.
    if ((data[8] != 8 && data[8] != 16) || (colourType != 2 && colourType != 6)) return std::nullopt;
    if (data[10] != 0 || data[11] != 0 || data[12] != 0)
        return std::nullopt;  // deflate, filters, no interlace
    header.width = int(width);
    header.height = int(height);
    header.bitDepth = data[8];
    header.alpha = colourType == 6;
    return header;
}

// A buffer of many megabytes, in 2 MB pages where the system allows: faulting a photograph's
// buffers in 4 kB at a time took a fifth of its decoding time.
class LargeBuffer {
public:
    // One huge page more than asked for is mapped, so that the start can move up to a 2 MB
    // boundary and still leave `size` bytes behind it.
    explicit LargeBuffer(std::size_t size) : mapped_(size + hugePage) {
        void* at = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED) throw std::bad_alloc();
        base_ = static_cast<unsigned char*>(at);
        const auto address = reinterpret_cast<std::uintptr_t>(base_);
        // The outer remainder keeps an already aligned address where it is. With a base 3 MB into
        // the address space, the inner one is 1 MB and the data starts 1 MB further, at 4 MB. The
        // advice is only a hint, so its result is not looked at.
        data_ = base_ + ((hugePage - address % hugePage) % hugePage);
        ::madvise(data_, size, MADV_HUGEPAGE);
    }
    // Unmaps from the original base and over the full length, not from the aligned start.
    ~LargeBuffer() { ::munmap(base_, mapped_); }
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;
    unsigned char* data() const { return data_; }

private:
    static constexpr std::size_t hugePage = std::size_t{2} << 20;
    std::size_t mapped_;
    unsigned char* base_ = nullptr;
    unsigned char* data_ = nullptr;
};

// The header and the compressed pixels (all IDAT chunks joined) of a whole file. A colour key,
// an orientation, a colour profile or a gamma and primaries other than sRGB's (Qt converts them),
// image data chunks apart, any other critical chunk or a broken checksum leaves the file to Qt.
struct Chunks {
    Header header;
    std::size_t compressedLength;
};

// The gamma and primaries that image tools write beside sRGB pixels (ImageMagick always does),
// within a thousandth: such a file is shown as sRGB.
bool nearly(std::uint32_t value, std::uint32_t expected) {
    // The tolerance is added on both sides rather than subtracted, because an unsigned difference
    // would wrap below zero. For 45455 the range is 45355 to 45555.
    return value + 100 >= expected && value <= expected + 100;
}

bool isSrgbGamma(const unsigned char* data, std::uint32_t length) {
    // PNG stores gamma times 100000, so 45455 stands for 1/2.2.
    return length == 4 && nearly(bigEndian32(data), 45455);
}

bool isSrgbChromaticity(const unsigned char* data, std::uint32_t length) {
    // White, red, green and blue in turn, x before y, each times 100000: 31270 is 0.3127.
    static constexpr std::uint32_t srgb[] = {31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000};
    if (length != std::size(srgb) * 4) return false;
    for (std::size_t i = 0; i < std::size(srgb); ++i)
        if (!nearly(bigEndian32(data + 4 * i), srgb[i])) return false;
    return true;
}

// `compressed` holds as many bytes as the file.
std::optional<Chunks> chunksOf(QByteArrayView file, unsigned char* compressed) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    const std::size_t size = std::size_t(file.size());
    if (size < signatureLength || std::memcmp(bytes, "\x89PNG\r\n\x1a\n", signatureLength) != 0)
        return std::nullopt;
    std::optional<Header> header;
    std::size_t compressedLength = 0;
    bool inIdat = false, idatEnded = false;  // the image data chunks must follow one another
    // A chunk takes at least 12 bytes: length, type and checksum of four each. `at` never passes
    // `size`, so the unsigned subtraction cannot wrap.
    for (std::size_t at = signatureLength; size - at >= 12;) {
        const std::uint32_t length = bigEndian32(bytes + at);
        // Compared with what is left instead of adding to `at`, so a huge claimed length cannot
        // overflow. Everything read from the chunk below depends on this check.
        if (length > size - at - 12) return std::nullopt;
        const unsigned char* type = bytes + at + 4;
        const unsigned char* data = type + 4;
        // The checksum covers the type and the data but not the length field, hence the four extra
        // bytes.
        if (libdeflate_crc32(0, type, length + 4) != bigEndian32(data + length)) return std::nullopt;
        const auto is = [&](const char* name) { return std::memcmp(type, name, 4) == 0; };
        if (is("IHDR")) {
            if (header) return std::nullopt;
            header = headerOf(data, length);
            if (!header) return std::nullopt;
        } else if (is("IDAT")) {
            if (!header || idatEnded) return std::nullopt;
            // Always fits: the joined data are separate parts of a file no longer than the buffer.
            std::memcpy(compressed + compressedLength, data, length);
            compressedLength += length;
            inIdat = true;
        } else if (is("IEND")) {
            // The only successful way out; whatever follows the end chunk is not looked at.
            if (!header || compressedLength == 0) return std::nullopt;
            return Chunks{*header, compressedLength};
        } else if ((is("gAMA") && !isSrgbGamma(data, length)) ||
                   (is("cHRM") && !isSrgbChromaticity(data, length)) || is("tRNS") || is("eXIf") ||
                   is("iCCP") || !(type[0] & 0x20)) {
            // Bit 0x20 is clear in a capital letter, and a capital first letter marks a chunk as
            // critical. A PLTE chunk therefore also sends the file to Qt, while unknown optional
            // chunks are skipped.
            return std::nullopt;
        }
        // Any other chunk after image data closes the run, and a later IDAT is then refused.
        if (!is("IDAT") && inIdat) idatEnded = true;
        at += std::size_t(length) + 12;
    }
    // The data ran out before an end chunk, so the file is cut short.
    return std::nullopt;
}

// Picks the neighbour nearest to left + up - upLeft, with ties going to left, then up. For 10, 20
// and 12 the estimate is 18, the distances are 8, 2 and 6, and the result is 20. The order of ties
// must match the encoder's or the pixels come out wrong.
unsigned char paeth(int left, int up, int upLeft) {
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) return static_cast<unsigned char>(left);
    return static_cast<unsigned char>(toUp <= toUpLeft ? up : upLeft);
}

// Undoes one row's filter in place; `previous` is the row above, already unfiltered (zeros for the
// first row).
bool unfilter(unsigned char filter, unsigned char* row, const unsigned char* previous, std::size_t length,
              std::size_t pixelBytes) {
    // Sums wrap at 256 as the format requires: 200 + 100 is stored as 44. Neighbours are taken
    // `pixelBytes` apart, so each sample is predicted from the same channel.
    switch (filter) {
    case 0: return true;
    case 1:
        // The first pixel has no left neighbour, which counts as zero, so its bytes stay as they
        // are.
        for (std::size_t i = pixelBytes; i < length; ++i)
            row[i] = static_cast<unsigned char>(row[i] + row[i - pixelBytes]);
        return true;
    case 2:
        for (std::size_t i = 0; i < length; ++i) row[i] = static_cast<unsigned char>(row[i] + previous[i]);
        return true;
    case 3:
        for (std::size_t i = 0; i < pixelBytes; ++i)
            row[i] = static_cast<unsigned char>(row[i] + previous[i] / 2);
        // The two neighbours are added as ints and keep their carry: 200 and 100 average to 150.
        for (std::size_t i = pixelBytes; i < length; ++i)
            row[i] = static_cast<unsigned char>(row[i] + (row[i - pixelBytes] + previous[i]) / 2);
        return true;
    case 4:
        // With left and upper left both zero, the Paeth choice always comes to the byte above.
        for (std::size_t i = 0; i < pixelBytes; ++i)
            row[i] = static_cast<unsigned char>(row[i] + previous[i]);
        for (std::size_t i = pixelBytes; i < length; ++i)
            row[i] = static_cast<unsigned char>(
                row[i] + paeth(row[i - pixelBytes], previous[i], previous[i - pixelBytes]));
        return true;
    // An unknown filter makes the caller give up the whole picture.
    default: return false;
    }
}

// Writes the pixel layout that formatFor names for the same header: four bytes a pixel for 8-bit
// samples, eight for 16-bit ones. Pixels without alpha are stored fully opaque.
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
    // PNG puts the high byte first, so 0x12 and 0x34 become 0x1234 on any machine.
    const auto word = [](const unsigned char* p) { return std::uint16_t(p[0] << 8 | p[1]); };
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

// The decoded picture too: Qt's own buffer would be faulted in 4 kB at a time.
QImage pictureInLargeBuffer(const Header& header) {
    const qsizetype bytesPerLine = qsizetype(header.width) * (header.bitDepth == 8 ? 4 : 8);
    // Owned by the QImage from here on: its cleanup function deletes the buffer when the last copy
    // sharing the pixels goes.
    auto* buffer = new LargeBuffer(std::size_t(bytesPerLine) * std::size_t(header.height));
    return QImage(
        buffer->data(), header.width, header.height, bytesPerLine, formatFor(header),
        [](void* info) { delete static_cast<LargeBuffer*>(info); }, buffer);
}

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* decompressor) const {
        libdeflate_free_decompressor(decompressor);
    }
};

// Nothing is returned for any file this path cannot finish, so that the caller can try another
// reader.
std::optional<QImage> decoded(QByteArrayView file, std::int64_t byteLimit) {
    const LargeBuffer compressed(std::size_t(file.size()));
    const std::optional<Chunks> chunks = chunksOf(file, compressed.data());
    if (!chunks) return std::nullopt;
    const Header& header = chunks->header;
    // Each inflated row begins with its filter byte.
    const std::size_t stride = header.rowBytes() + 1;
    const std::int64_t inflated = std::int64_t(stride) * header.height;
    // Half the bit depth is the bytes of a decoded pixel, 4 or 8. A 100 x 50 RGB picture of 8 bits
    // has a stride of 301, inflates to 15050 bytes and decodes to 20000.
    const std::int64_t decoded = std::int64_t(header.width) * header.height * (header.bitDepth / 2);
    // Both limits are checked before the large buffers for rows and picture are made. By the
    // second, 10 compressed bytes may claim at most 11000 inflated ones.
    if (file.size() + inflated + decoded > byteLimit ||
        inflated > deflateExpansionLimit * std::int64_t(chunks->compressedLength))
        return std::nullopt;
    const std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(
        libdeflate_alloc_decompressor());
    if (!decompressor) return std::nullopt;
    const LargeBuffer rowBuffer(static_cast<std::size_t>(inflated));
    unsigned char* const rows = rowBuffer.data();
    std::size_t produced = 0;
    // The output must fill the rows exactly: longer data fail for lack of room, shorter data by
    // the count produced.
    if (libdeflate_zlib_decompress(decompressor.get(), compressed.data(), chunks->compressedLength, rows,
                                   std::size_t(inflated), &produced) != LIBDEFLATE_SUCCESS ||
        produced != std::size_t(inflated))
        return std::nullopt;
    QImage image = pictureInLargeBuffer(header);
    if (image.isNull()) return std::nullopt;
    const std::vector<unsigned char> zeros(header.rowBytes());
    const unsigned char* previous = zeros.data();
    // From the top down, since each row's filter refers to the row above in its unfiltered form.
    for (int y = 0; y < header.height; ++y) {
        unsigned char* row = rows + std::size_t(y) * stride;
        if (!unfilter(row[0], row + 1, previous, header.rowBytes(), std::size_t(header.bytesPerPixel())))
            return std::nullopt;
        storeRow(header, row + 1, image.scanLine(y));
        // Past the filter byte, so that both rows line up pixel for pixel.
        previous = row + 1;
    }
    return image;
}

}  // namespace

// No value means that this decoder does not take the file, not that the file is damaged.
std::optional<QImage> decodedTruecolourPng(QByteArrayView file, std::int64_t byteLimit) {
    if (file.size() < std::ptrdiff_t(signatureLength)) return std::nullopt;
    try {
        return decoded(file, byteLimit);
    } catch (const std::bad_alloc&) {
        return std::nullopt;  // Qt's reader needs less: it decodes no copy of the file
    }
}

}  // namespace vantrel::logo
