// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The test viewer's nearest-pixel stretch: each shown pixel is written once, from the picture's
// pixel under its centre, so that a tick's repaint is a plain copy.
namespace vantrel::animation {

// Lines of pixels in memory, top line first; a line may be padded beyond its pixels.
template <typename Byte>
struct BasicPlane {
    Byte* bits;
    std::size_t width;
    std::size_t height;
    std::size_t bytesPerLine;
};
using PicturePlane = BasicPlane<const std::uint8_t>;
using ShownPlane = BasicPlane<std::uint8_t>;  // 32-bit pixels

using Palette = std::array<std::uint32_t, 256>;

// Where each of `shownLength` pixels samples a picture `pictureLength` pixels long along one
// axis: the picture's pixel under its centre, always below pictureLength.
std::vector<std::size_t> samplePositions(std::size_t pictureLength, std::size_t shownLength);

// An 8-bit indexed picture, each index looked up in `palette` in the same pass.
void stretchIndexed(const PicturePlane& picture, const Palette& palette, const ShownPlane& shown);
// A picture of 32-bit pixels, copied as they are.
void stretchColour(const PicturePlane& picture, const ShownPlane& shown);

}  // namespace vantrel::animation
