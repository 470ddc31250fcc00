// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/animation/Stretch.h"

#include <cstring>

namespace vantrel::animation {

namespace {

// Copied bytewise, so that a line needs no 32-bit alignment.
std::uint32_t pixelAt(const std::uint8_t* line, std::size_t x) {
    std::uint32_t pixel;
    std::memcpy(&pixel, line + 4 * x, sizeof pixel);
    return pixel;
}

// colourAt turns the start of a picture line and a column into the 32-bit value to write; the two
// public stretches differ only in this step and share the loop.
template <typename ColourAt>
void stretch(const PicturePlane& picture, const ShownPlane& shown, ColourAt colourAt) {
    // With no pixels to sample, every position would come out as 0 and read outside the picture;
    // the shown plane is left unwritten.
    if (picture.width == 0 || picture.height == 0) return;
    // The columns are the same for every line, so they are worked out once.
    const std::vector<std::size_t> columns = samplePositions(picture.width, shown.width);
    const std::vector<std::size_t> rows = samplePositions(picture.height, shown.height);
    for (std::size_t y = 0; y < shown.height; ++y) {
        const std::uint8_t* from = picture.bits + rows[y] * picture.bytesPerLine;
        std::uint8_t* to = shown.bits + y * shown.bytesPerLine;
        for (std::size_t x = 0; x < shown.width; ++x) {
            const std::uint32_t colour = colourAt(from, columns[x]);
            std::memcpy(to + 4 * x, &colour, sizeof colour);
        }
    }
}

}  // namespace

// (2i + 1) * pictureLength / (2 * shownLength), carried from one pixel to the next as a whole
// part and a remainder, so that no product of lengths is ever formed.
std::vector<std::size_t> samplePositions(std::size_t pictureLength, std::size_t shownLength) {
    std::vector<std::size_t> positions(shownLength);
    if (shownLength == 0) return positions;
    const std::size_t denominator = 2 * shownLength;
    const std::size_t stepWhole = pictureLength / shownLength;
    const std::size_t stepRest = 2 * (pictureLength % shownLength);
    // The centre of the first shown pixel, i = 0. For 5 pixels shown as 3 the denominator is 6,
    // the start 0 rest 5 and the step 1 rest 4, which gives the positions 0, 2 and 4.
    std::size_t whole = pictureLength / denominator;
    std::size_t rest = pictureLength % denominator;
    for (std::size_t& position : positions) {
        position = whole;
        whole += stepWhole;
        rest += stepRest;
        // One subtraction is enough: rest and stepRest are each below the denominator, so their
        // sum is below twice that.
        if (rest >= denominator) {
            rest -= denominator;
            ++whole;
        }
    }
    return positions;
}

// The palette has 256 entries, so no 8-bit index can fall outside it.
void stretchIndexed(const PicturePlane& picture, const Palette& palette, const ShownPlane& shown) {
    stretch(picture, shown,
            [&palette](const std::uint8_t* line, std::size_t x) { return palette[line[x]]; });
}

void stretchColour(const PicturePlane& picture, const ShownPlane& shown) {
    stretch(picture, shown, pixelAt);
}

}  // namespace vantrel::animation
