// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/bitmap/Bitmap.h"
#include "vantrel/logo/bitmap/LogoBitmap.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Writing a logo bitmap from a palette and its pixels, in the platform layer's BMP layout with
// every header field that Windows 95 and Qt read.
namespace vantrel::logo {

inline constexpr int logoWidth = 320;
inline constexpr int logoHeight = 400;
inline constexpr std::size_t logoPixelCount = std::size_t{logoWidth} * logoHeight;
static_assert(headerBlockLength + logoPixelCount == logoLength);

using Rgb = platform::bitmap::Rgb;

struct LogoPicture {
    std::array<Rgb, 256> palette{};
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(logoPixelCount);  // rows from the top
    std::uint8_t startingEntry = 0;                                                // 0: no cycled run
    // A logo file taken as it is: its own bytes, which encodeLogo gives back unchanged.
    std::vector<std::uint8_t> keptFile;
};

// The 129078 bytes: bottom-up rows, all 256 colours used, the starting entry at offset 50 as the
// logo transform writes it; or the kept file.
std::vector<std::uint8_t> encodeLogo(const LogoPicture& picture);

// Replaces the target in one step; a failure (thrown as platform::Failure) leaves it as it was.
void writeLogoFile(const LogoPicture& picture, std::string_view targetDosPath);

}  // namespace vantrel::logo
