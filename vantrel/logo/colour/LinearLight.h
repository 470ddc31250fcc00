// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/bitmap/Bitmap.h"

#include <QRgb>

#include <array>
#include <cstdint>
#include <vector>

// sRGB values and light, which scaling averages: a reduction that averages sRGB values darkens
// every fine bright detail.
namespace vantrel::logo {

struct Linear {
    float red = 0, green = 0, blue = 0;
};

// The light of each byte value, and of each 16-bit sample.
const std::array<float, 256>& linearOfByte();
const std::vector<float>& linearOfWord();

Linear linearOf(QRgb colour);
std::uint8_t byteOfLinear(float value);
// The nearest 16-bit sRGB sample, for pictures kept at 16 bits a sample after averaging.
std::uint16_t wordOfLinear(float value);
platform::bitmap::Rgb rgbOf(const Linear& colour);
platform::bitmap::Rgb rgbOf(QRgb colour);
// `count` colours, each as rgbOf gives it, as red, green, blue and 255: a frame's rows without a
// call for every sample.
void rgbaOfRow(const Linear* colours, std::size_t count, std::uint8_t* rgba);

}  // namespace vantrel::logo
