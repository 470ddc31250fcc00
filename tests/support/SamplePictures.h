// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Sandbox.h"

#include <cstdint>
#include <string>

// Pictures for tests, in the BMP layout that the platform layer writes.

// An uncompressed BMP whose every pixel has one colour (0xAARRGGBB): 8 bits with
// `paletteEntries` entries (the colour is entry 0, the others grey), or 24 bits without a palette.
std::string bitmapFile(int width, int height, int bitsPerPixel, int paletteEntries, std::uint32_t colour);
// A logo bitmap of one colour: 8 bits, 256 entries, 320 x 400, exactly 129078 bytes.
std::string logoBitmap(std::uint32_t colour);
// A readable logo of 129078 bytes in which every palette entry is used: entry i is (blue i,
// green 255 - i, red 37 i), and the pixel at x of the n-th row from the bottom is entry x + n.
Bytes sampleLogo();
