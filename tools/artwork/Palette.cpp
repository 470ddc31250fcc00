// SPDX-License-Identifier: GPL-3.0-or-later
#include "Palette.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <unordered_map>

namespace artwork {
namespace {

// Builds the palettes and maps pixels onto them. PaletteBuilder collects colours in the order they
// are added, and build pads them to a fixed length. quantise then shifts each pixel by a threshold
// that depends on its position, and looks up the closest entry for the shifted colour. Everything
// is integer arithmetic without random numbers, so equal input gives equal indices. The order of
// the palette matters, since an earlier entry wins when two are equally close.
std::uint8_t mixChannel(std::uint8_t from, std::uint8_t to, int step, int steps) {
    // At least 1, so that a ramp of a single step yields its starting colour instead of dividing
    // by zero.
    const int span = std::max(steps - 1, 1);
    // Adding half the span rounds to the nearest value: 0 to 10 in four steps gives 0, 3, 7, 10.
    return static_cast<std::uint8_t>((from * (span - step) + to * step + span / 2) / span);
}

Rgb channelsOf(std::uint32_t pixel) {
    return {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
            static_cast<std::uint8_t>(pixel)};
}

// Clamping stops a channel from wrapping round: 250 + 28 becomes 255, not 22.
Rgb shifted(Rgb colour, int offset) {
    const auto shift = [offset](std::uint8_t channel) {
        return static_cast<std::uint8_t>(std::clamp(channel + offset, 0, 255));
    };
    return {shift(colour.red), shift(colour.green), shift(colour.blue)};
}

// Weighted for the eye's greater sensitivity to green.
int distance(Rgb a, Rgb b) {
    const int red = a.red - b.red;
    const int green = a.green - b.green;
    const int blue = a.blue - b.blue;
    return 3 * red * red + 4 * green * green + 2 * blue * blue;
}

std::uint8_t nearestEntry(Rgb colour, const std::vector<Rgb>& palette, std::size_t usable) {
    std::size_t best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < usable; ++i) {
        const int d = distance(colour, palette[i]);
        // The strict comparison keeps the lowest index on a tie, so repeated colours and the black
        // padding at the end never displace an earlier equal entry.
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    // The index has to fit in a byte, so usable must not exceed 256.
    return static_cast<std::uint8_t>(best);
}

int orderedThreshold(int x, int y, int amplitude) {
    static constexpr std::array<int, 16> bayer{0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
    const int rank = bayer[static_cast<std::size_t>((y % 4) * 4 + x % 4)];
    // Ranks 0 to 15 become odd numbers from -15 to 15, balanced around zero so that the average
    // brightness holds. Amplitude 8 gives shifts of -3 to 3, and amplitude 0 gives none.
    return (2 * rank - 15) * amplitude / 32;
}

std::uint32_t keyOf(Rgb colour) {
    return static_cast<std::uint32_t>(colour.red << 16 | colour.green << 8 | colour.blue);
}

}  // namespace

PaletteBuilder& PaletteBuilder::ramp(Rgb from, Rgb to, int steps) {
    for (int step = 0; step < steps; ++step)
        colours_.push_back({mixChannel(from.red, to.red, step, steps),
                            mixChannel(from.green, to.green, step, steps),
                            mixChannel(from.blue, to.blue, step, steps)});
    return *this;
}

// Adds bases * steps colours. Every ramp ends on the same target when it has two or more steps, so
// that colour is then stored once per base.
PaletteBuilder& PaletteBuilder::fan(Rgb from, Rgb to, Rgb towards, int bases, int steps) {
    for (int base = 0; base < bases; ++base) {
        const Rgb start{mixChannel(from.red, to.red, base, bases),
                        mixChannel(from.green, to.green, base, bases),
                        mixChannel(from.blue, to.blue, base, bases)};
        ramp(start, towards, steps);
    }
    return *this;
}

// Grows with the third power: 4 levels add 64 colours with channels 0, 85, 170 and 255, while 6
// levels add 216.
PaletteBuilder& PaletteBuilder::cube(int levels) {
    for (int red = 0; red < levels; ++red)
        for (int green = 0; green < levels; ++green)
            for (int blue = 0; blue < levels; ++blue)
                colours_.push_back({mixChannel(0, 255, red, levels), mixChannel(0, 255, green, levels),
                                    mixChannel(0, 255, blue, levels)});
    return *this;
}

std::vector<Rgb> PaletteBuilder::build(std::size_t entries) const {
    // Cutting the list short would silently lose the colours added last, so too many is an error.
    if (colours_.size() > entries) throw std::length_error("palette holds more colours than entries");
    auto palette = colours_;
    palette.resize(entries, Rgb{});
    return palette;
}

std::vector<Rgb> windowsSixteenColours() {
    return {{0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
            {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
            {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
}

std::vector<std::uint8_t> quantise(const QuantiseRequest& request) {
    const auto& pixels = *request.pixels;
    const auto& palette = *request.palette;
    // A zero width would divide by zero below, and too many usable entries would read past the
    // palette. The two pointers are not checked and must be set.
    if (request.usableEntries == 0 || request.usableEntries > palette.size() || request.width <= 0)
        throw std::invalid_argument("quantise needs a width and usable palette entries");
    // Remembers the answer for each shifted colour, so the search through the palette runs once
    // per distinct colour and not once per pixel.
    std::unordered_map<std::uint32_t, std::uint8_t> chosen;
    std::vector<std::uint8_t> indices(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const int x = static_cast<int>(i % static_cast<std::size_t>(request.width));
        const int y = static_cast<int>(i / static_cast<std::size_t>(request.width));
        const auto colour =
            shifted(channelsOf(pixels[i]), orderedThreshold(x, y, request.ditherAmplitude));
        // try_emplace leaves an existing answer alone; for a new colour it stores a placeholder 0,
        // which the next line replaces.
        const auto [entry, isNew] = chosen.try_emplace(keyOf(colour), 0);
        if (isNew) entry->second = nearestEntry(colour, palette, request.usableEntries);
        indices[i] = entry->second;
    }
    return indices;
}

}  // namespace artwork
