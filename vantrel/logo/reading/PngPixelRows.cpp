// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/reading/PngPixelRows.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace vantrel::logo {

namespace {

// One pixel's bytes, up to eight, widened so that sums and differences of them do not wrap.
using PixelBytes = std::uint8_t __attribute__((vector_size(8)));
using Lanes = std::int16_t __attribute__((vector_size(16)));

// Pixels are loaded and stored a whole word wide where the row goes on past them: the byte past
// a 3- or 6-byte pixel is the next pixel's, stored again in its turn.
template <std::size_t bytes>
inline Lanes load(const unsigned char* at) {
    PixelBytes loaded{};
    std::memcpy(&loaded, at, bytes);
    return __builtin_convertvector(loaded, Lanes);
}

template <std::size_t bytes>
inline void store(unsigned char* at, Lanes lanes) {
    const auto stored = __builtin_convertvector(lanes, PixelBytes);
    std::memcpy(at, &stored, bytes);
}

constexpr std::size_t wordWide(std::size_t pixelBytes) {
    return pixelBytes == 3 ? 4 : pixelBytes == 6 ? 8 : pixelBytes;
}

// Lane by lane (compiled to the processor's own minimum and maximum where it has them).
inline Lanes smaller(Lanes a, Lanes b) { return a < b ? a : b; }
inline Lanes absolute(Lanes lanes) {
    const Lanes negated = -lanes;
    return lanes > negated ? lanes : negated;
}

// The predictor of the Paeth filter: whichever of left, up and up-left is nearest to
// left + up - up-left, ties in that order. Only the distance to left is known before the pixel
// to the left is: the others are kept to few steps, as each pixel waits on them.
inline Lanes paeth(Lanes left, Lanes up, Lanes upLeft) {
    const Lanes upStep = up - upLeft, leftStep = left - upLeft;
    const Lanes toLeft = absolute(upStep), toUp = absolute(leftStep),
                toUpLeft = absolute(upStep + leftStep);
    const Lanes nearest = smaller(smaller(toLeft, toUp), toUpLeft);
    return nearest == toLeft ? left : nearest == toUp ? up : upLeft;
}

// Each pixel is the filtered one plus what `predict` makes of its left, upper and upper-left
// neighbours (zeros beyond the row's start).
template <std::size_t pixelBytes, typename Predictor>
void unfilterPixels(const unsigned char* __restrict in, unsigned char* __restrict out,
                    const unsigned char* __restrict previous, std::size_t length, Predictor predict) {
    constexpr std::size_t wide = wordWide(pixelBytes);
    Lanes left{}, upLeft{};
    const auto next = [&]<std::size_t bytes>(std::size_t i) {
        const Lanes up = load<bytes>(previous + i);
        left = (load<bytes>(in + i) + predict(left, up, upLeft)) & 0xff;
        store<bytes>(out + i, left);
        upLeft = up;
    };
    std::size_t i = 0;
    for (; i + wide <= length; i += pixelBytes) next.template operator()<wide>(i);
    for (; i < length; i += pixelBytes) next.template operator()<pixelBytes>(i);
}

// Two Paeth rows, the second a pixel behind the first: each pixel waits on its left neighbour,
// and the other row's pixel is worked on meanwhile.
template <std::size_t pixelBytes>
void unfilterPaethPair(const unsigned char* __restrict first, const unsigned char* __restrict second,
                       unsigned char* __restrict firstOut, unsigned char* __restrict secondOut,
                       const unsigned char* __restrict previous, std::size_t length) {
    constexpr std::size_t wide = wordWide(pixelBytes);
    Lanes left{}, upLeft{}, belowLeft{};
    const auto next = [&]<std::size_t bytes>(std::size_t i) {
        const Lanes up = load<bytes>(previous + i);
        const Lanes pixel = (load<bytes>(first + i) + paeth(left, up, upLeft)) & 0xff;
        belowLeft = (load<bytes>(second + i) + paeth(belowLeft, pixel, left)) & 0xff;
        store<bytes>(firstOut + i, pixel);
        store<bytes>(secondOut + i, belowLeft);
        upLeft = up;
        left = pixel;
    };
    std::size_t i = 0;
    for (; i + wide <= length; i += pixelBytes) next.template operator()<wide>(i);
    for (; i < length; i += pixelBytes) next.template operator()<pixelBytes>(i);
}

// Up needs no neighbour in the row: many bytes are added at once.
void unfilterUp(const unsigned char* __restrict in, unsigned char* __restrict out,
                const unsigned char* __restrict previous, std::size_t length) {
    using Bytes = std::uint8_t __attribute__((vector_size(16)));
    std::size_t i = 0;
    for (; i + sizeof(Bytes) <= length; i += sizeof(Bytes)) {
        Bytes filtered, up;
        std::memcpy(&filtered, in + i, sizeof filtered);
        std::memcpy(&up, previous + i, sizeof up);
        filtered += up;
        std::memcpy(out + i, &filtered, sizeof filtered);
    }
    for (; i < length; ++i) out[i] = static_cast<unsigned char>(in[i] + previous[i]);
}

template <std::size_t pixelBytes>
bool unfilterRow(unsigned char filter, const unsigned char* __restrict in, unsigned char* __restrict out,
                 const unsigned char* __restrict previous, std::size_t length) {
    switch (filter) {
    case 0: std::memcpy(out, in, length); return true;
    case 1:
        unfilterPixels<pixelBytes>(in, out, previous, length,
                                   [](Lanes left, Lanes, Lanes) { return left; });
        return true;
    case 2: unfilterUp(in, out, previous, length); return true;
    case 3:
        unfilterPixels<pixelBytes>(in, out, previous, length,
                                   [](Lanes left, Lanes up, Lanes) { return (left + up) >> 1; });
        return true;
    case 4:
        unfilterPixels<pixelBytes>(in, out, previous, length, [](Lanes left, Lanes up, Lanes upLeft) {
            return paeth(left, up, upLeft);
        });
        return true;
    default: return false;
    }
}

// Four RGBA pixels at a time, each word's red and blue swapped: a little-endian QRgb's bytes are
// blue, green, red and alpha.
std::size_t storeRgbaWordsSwapped(const unsigned char* row, QRgb* out, std::size_t width) {
    using Words = std::uint32_t __attribute__((vector_size(16)));
    std::size_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 4 <= width; x += 4) {
            Words rgba;
            std::memcpy(&rgba, row + 4 * x, sizeof rgba);
            const Words argb = (rgba & 0xff00ff00U) | ((rgba >> 16) & 0xffU) | ((rgba & 0xffU) << 16);
            std::memcpy(out + x, &argb, sizeof argb);
        }
    }
    return x;
}

}  // namespace

bool unfilterTwoRows(const unsigned char* first, const unsigned char* second, unsigned char* firstOut,
                     unsigned char* secondOut, const unsigned char* previous, std::size_t length,
                     std::size_t pixelBytes) {
    constexpr unsigned char paethFilter = 4;
    if (first[0] != paethFilter || second[0] != paethFilter)
        return unfilterRow(first[0], first + 1, firstOut, previous, length, pixelBytes) &&
               unfilterRow(second[0], second + 1, secondOut, firstOut, length, pixelBytes);
    switch (pixelBytes) {
    case 3: unfilterPaethPair<3>(first + 1, second + 1, firstOut, secondOut, previous, length); break;
    case 4: unfilterPaethPair<4>(first + 1, second + 1, firstOut, secondOut, previous, length); break;
    case 6: unfilterPaethPair<6>(first + 1, second + 1, firstOut, secondOut, previous, length); break;
    default: unfilterPaethPair<8>(first + 1, second + 1, firstOut, secondOut, previous, length); break;
    }
    return true;
}

void storeRow8(const unsigned char* row, bool alpha, QRgb* out, std::size_t width) {
    if (!alpha) {
        for (std::size_t x = 0; x < width; ++x, row += 3) out[x] = qRgb(row[0], row[1], row[2]);
        return;
    }
    for (std::size_t x = storeRgbaWordsSwapped(row, out, width); x < width; ++x)
        out[x] = qRgba(row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]);
}

void storeRow16(const unsigned char* row, bool alpha, QRgba64* out, std::size_t width) {
    const auto word = [](const unsigned char* p) { return std::uint16_t(p[0] << 8 | p[1]); };
    const std::size_t pixelBytes = alpha ? 8 : 6;
    for (std::size_t x = 0; x < width; ++x, row += pixelBytes)
        out[x] =
            QRgba64::fromRgba64(word(row), word(row + 2), word(row + 4), alpha ? word(row + 6) : 0xffff);
}

bool unfilterRow(unsigned char filter, const unsigned char* in, unsigned char* out,
                 const unsigned char* previous, std::size_t length, std::size_t pixelBytes) {
    switch (pixelBytes) {
    case 3: return unfilterRow<3>(filter, in, out, previous, length);
    case 4: return unfilterRow<4>(filter, in, out, previous, length);
    case 6: return unfilterRow<6>(filter, in, out, previous, length);
    default: return unfilterRow<8>(filter, in, out, previous, length);
    }
}

}  // namespace vantrel::logo
