// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>

// The starting entry of the cycled run as the animation maker takes it from the user and from
// the settings.
namespace vantrel::animation {

inline constexpr int firstStartingEntry = 1;
inline constexpr int lastStartingEntry = 255;

// What the field Strt holds when it loses the focus: the number it begins with (Val), 1 for a
// negative one, rounded a half to even; nothing when the result lies outside 1 to 255.
std::optional<int> typedStartingEntry(std::string_view text);

// A stored setting converted to a whole number and moved into minimum..maximum; nothing when
// the text is not a number.
std::optional<int> storedWholeNumber(std::string_view text, int minimum, int maximum);

}  // namespace vantrel::animation
