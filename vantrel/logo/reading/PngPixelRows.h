// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRgb>
#include <QRgba64>

#include <cstddef>

// A truecolour PNG row's bytes made pixels: its filter undone, then its samples stored as Qt's
// formats hold them. Each byte of a filtered row depends on the byte one pixel to its left, so a
// pixel's bytes are worked on side by side, without a branch, in the machine's vector registers
// (the compiler's vector types, on any processor it builds for).
namespace vantrel::logo {

// Undoes filter `filter` (0 to 4) of the row `in`, of `length` bytes, into `out`. `previous` is
// the row above, already unfiltered (zeros for the first row); `pixelBytes` is 3, 4, 6 or 8 and
// divides `length`. False for an unknown filter.
bool unfilterRow(unsigned char filter, const unsigned char* in, unsigned char* out,
                 const unsigned char* previous, std::size_t length, std::size_t pixelBytes);

// The same for two rows, `second` under `first`, each as inflated (its filter byte, then its
// bytes): two Paeth rows, most of a drawn wallpaper's, are undone side by side.
bool unfilterTwoRows(const unsigned char* first, const unsigned char* second, unsigned char* firstOut,
                     unsigned char* secondOut, const unsigned char* previous, std::size_t length,
                     std::size_t pixelBytes);

// An unfiltered row of `width` pixels of 8-bit RGB or RGBA as RGB32 or ARGB32.
void storeRow8(const unsigned char* row, bool alpha, QRgb* out, std::size_t width);
// The same of 16-bit, big-endian samples as RGBX64 or RGBA64.
void storeRow16(const unsigned char* row, bool alpha, QRgba64* out, std::size_t width);

}  // namespace vantrel::logo
