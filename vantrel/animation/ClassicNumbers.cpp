// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/animation/ClassicNumbers.h"

#include <cmath>
// POSIX declares newlocale and strtod_l in the C headers, not in <clocale> and <cstdlib>.
#include <locale.h>  // NOLINT(modernize-deprecated-headers)
#include <stdlib.h>  // NOLINT(modernize-deprecated-headers)

namespace vantrel::animation {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSign(char c) { return c == '+' || c == '-'; }
bool isExponentMark(char c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }

std::size_t digitsFrom(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && isDigit(text[end])) ++end;
    return end - at;
}

// The length of the number at the start of `text`, 0 when it does not begin with one. An
// exponent mark without digits after it is not part of the number.
std::size_t numberLength(std::string_view text) {
    std::size_t at = (!text.empty() && isSign(text[0])) ? 1 : 0;
    std::size_t mantissaDigits = digitsFrom(text, at);
    at += mantissaDigits;
    if (at < text.size() && text[at] == '.') {
        const std::size_t fraction = digitsFrom(text, at + 1);
        mantissaDigits += fraction;
        at += 1 + fraction;
    }
    if (mantissaDigits == 0) return 0;
    if (at < text.size() && isExponentMark(text[at])) {
        const std::size_t exponentStart = (at + 1 < text.size() && isSign(text[at + 1])) ? at + 2 : at + 1;
        const std::size_t exponentDigits = digitsFrom(text, exponentStart);
        if (exponentDigits > 0) return exponentStart + exponentDigits;
    }
    return at;
}

// Reads a number that numberLength has delimited; the C locale keeps "." the decimal point
// whatever the user's locale, and a value too large for a double becomes infinite.
double parseNumber(std::string_view number) {
    std::string text(number);
    for (char& c : text)
        if (c == 'd' || c == 'D') c = 'e';
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t{});
    return strtod_l(text.c_str(), nullptr, cLocale);
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

double val(std::string_view text) {
    std::string packed;
    for (const char c : text)
        if (!isBlank(c)) packed += c;
    const std::size_t length = numberLength(packed);
    return length == 0 ? 0.0 : parseNumber(std::string_view(packed).substr(0, length));
}

std::optional<double> wholeTextNumber(std::string_view text) {
    const std::string_view number = trimmed(text);
    if (number.empty() || numberLength(number) != number.size()) return std::nullopt;
    return parseNumber(number);
}

std::string str(int number) { return (number < 0 ? "" : " ") + std::to_string(number); }

double roundHalfToEven(double number) {
    if (std::fabs(number - std::trunc(number)) == 0.5) return 2.0 * std::round(number / 2.0);
    return std::round(number);
}

}  // namespace vantrel::animation
