// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/animation/StartingEntry.h"

#include "vantrel/animation/ClassicNumbers.h"

#include <algorithm>

namespace vantrel::animation {

// The range is tested after rounding, so 0.5 becomes 0 and gives nothing, 254.5 becomes 254, and
// 255.5 becomes 256 and gives nothing.
std::optional<int> typedStartingEntry(std::string_view text) {
    double number = val(text);
    if (number < 0) number = 1;
    const double whole = roundHalfToEven(number);
    if (whole < firstStartingEntry || whole > lastStartingEntry) return std::nullopt;
    return static_cast<int>(whole);
}

std::optional<int> storedWholeNumber(std::string_view text, int minimum, int maximum) {
    const std::optional<double> number = wholeTextNumber(text);
    if (!number) return std::nullopt;
    // Clamped while still a double, since converting a double beyond the range of int is
    // undefined; minimum must not exceed maximum.
    const double whole = std::clamp(roundHalfToEven(*number), double(minimum), double(maximum));
    return static_cast<int>(whole);
}

}  // namespace vantrel::animation
