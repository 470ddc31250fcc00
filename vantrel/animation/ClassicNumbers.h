// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The number conversions of the classic Basic runtime, as the animation maker's fields use them.
namespace vantrel::animation {

// Val: the number with which the text begins. Blanks, tabs and line feeds are ignored wherever
// they stand; a sign, a decimal fraction and an exponent (E or D) are read; a text that does not
// begin with a number gives 0.
double val(std::string_view text);

// The conversion of a whole text to a number (what CInt accepts): blanks at either end are
// allowed, anything else that is not part of the number makes it no number.
std::optional<double> wholeTextNumber(std::string_view text);

// Str$ of a whole number: a leading blank stands where a minus sign would.
std::string str(int number);

// To the nearest whole number, a half to the even neighbour (12.5 gives 12, 13.5 gives 14).
double roundHalfToEven(double number);

}  // namespace vantrel::animation
