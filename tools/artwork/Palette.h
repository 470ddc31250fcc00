// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Images.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace artwork {

// A fixed palette made of straight ramps between the colours a picture is drawn with, plus a
// coarse colour cube that catches whatever anti-aliasing mixes in between.
class PaletteBuilder {
public:
    PaletteBuilder& ramp(Rgb from, Rgb to, int steps);
    // Ramps towards one colour from `bases` colours spread evenly between from and to: the
    // mixtures of a gradient and something drawn over it (clouds on a sky).
    PaletteBuilder& fan(Rgb from, Rgb to, Rgb towards, int bases, int steps);
    PaletteBuilder& cube(int levels);
    std::size_t size() const { return colours_.size(); }
    // Exactly `entries` colours: the ones added, then black.
    std::vector<Rgb> build(std::size_t entries) const;

private:
    std::vector<Rgb> colours_;
};

// The sixteen colours of the standard Windows VGA palette, in their usual order.
std::vector<Rgb> windowsSixteenColours();

struct QuantiseRequest {
    const std::vector<std::uint32_t>* pixels = nullptr;  // 0xAARRGGBB, alpha ignored
    int width = 0;
    const std::vector<Rgb>* palette = nullptr;
    std::size_t usableEntries = 0;  // only the first entries are chosen
    int ditherAmplitude = 0;        // 0: plain nearest colour
};

// Nearest palette entry for every pixel; a non-zero amplitude first adds a 4 x 4 ordered
// threshold, so the result is the same on every run.
std::vector<std::uint8_t> quantise(const QuantiseRequest& request);

}  // namespace artwork
