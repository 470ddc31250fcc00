// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/colour/LinearLight.h"

#include <algorithm>
#include <cmath>

namespace vantrel::logo {

namespace {

double linearFromSrgb(double value) {
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double srgbFromLinear(double value) {
    return value <= 0.0031308 ? value * 12.92 : 1.055 * std::pow(value, 1 / 2.4) - 0.055;
}

// Fine enough that the steep start of the sRGB curve loses no output level.
constexpr int encodingSteps = 1 << 14;

const std::vector<std::uint8_t>& encodingTable() {
    static const std::vector<std::uint8_t> table = [] {
        std::vector<std::uint8_t> bytes(encodingSteps + 1);
        for (int i = 0; i <= encodingSteps; ++i)
            bytes[std::size_t(i)] =
                static_cast<std::uint8_t>(std::lround(255 * srgbFromLinear(double(i) / encodingSteps)));
        return bytes;
    }();
    return table;
}

// The nearest step, halves rounded up as std::lround rounds them, with no call into libm, which
// every sample of a frame would make. A float's fraction is exact.
std::size_t stepOf(float value) {
    const float step = std::clamp(value, 0.0f, 1.0f) * encodingSteps;
    const int whole = static_cast<int>(step);
    return std::size_t(whole) + std::size_t(step - float(whole) >= 0.5f);
}

}  // namespace

const std::array<float, 256>& linearOfByte() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> values{};
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = static_cast<float>(linearFromSrgb(double(i) / 255));
        return values;
    }();
    return table;
}

// Between the byte table's entries the curve is taken as straight: for 16-bit samples that is
// well under a thousandth of a level off, and the table fills in a fraction of a millisecond.
const std::vector<float>& linearOfWord() {
    static const std::vector<float> table = [] {
        const auto& bytes = linearOfByte();
        std::vector<float> values(65536);
        for (std::size_t i = 0; i < values.size(); ++i) {
            const std::size_t step = i / 257;
            const std::size_t rest = i % 257;
            values[i] = rest == 0 ? bytes[step]
                                  : bytes[step] + (bytes[step + 1] - bytes[step]) * float(rest) / 257;
        }
        return values;
    }();
    return table;
}

Linear linearOf(QRgb colour) {
    const auto& table = linearOfByte();
    return {table[std::size_t(qRed(colour))], table[std::size_t(qGreen(colour))],
            table[std::size_t(qBlue(colour))]};
}

std::uint8_t byteOfLinear(float value) { return encodingTable()[stepOf(value)]; }

void rgbaOfRow(const Linear* colours, std::size_t count, std::uint8_t* rgba) {
    const std::uint8_t* table = encodingTable().data();
    for (std::size_t i = 0; i < count; ++i, rgba += 4) {
        rgba[0] = table[stepOf(colours[i].red)];
        rgba[1] = table[stepOf(colours[i].green)];
        rgba[2] = table[stepOf(colours[i].blue)];
        rgba[3] = 255;
    }
}

std::uint16_t wordOfLinear(float value) {
    return static_cast<std::uint16_t>(
        std::lround(65535 * srgbFromLinear(std::clamp(double(value), 0.0, 1.0))));
}

platform::bitmap::Rgb rgbOf(const Linear& colour) {
    return {byteOfLinear(colour.red), byteOfLinear(colour.green), byteOfLinear(colour.blue)};
}

platform::bitmap::Rgb rgbOf(QRgb colour) {
    return {std::uint8_t(qRed(colour)), std::uint8_t(qGreen(colour)), std::uint8_t(qBlue(colour))};
}

}  // namespace vantrel::logo
