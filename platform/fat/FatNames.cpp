// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fat/FatNames.h"

#include "platform/base/AsciiCase.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cwctype>

namespace platform::disk {

namespace {

// Code page 850 from 0x80 up.
constexpr std::array<char16_t, 128> kCodePage850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// Picks the shortest form for the code point: U+00E9 becomes 0xC3 0xA9. Surrogates are not checked
// for here; utf8FromUtf16 has paired or refused them before it calls.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A name that really begins with 0xE5 is stored with 0x05, because 0xE5 in that place marks a
// deleted entry. This undoes the swap, for the first byte only.
std::uint8_t storedByte(RawShortName raw, std::size_t at) {
    return at == 0 && raw[0] == 0x05 ? std::uint8_t{0xE5} : raw[at];
}

// Trailing spaces are padding and are cut, while spaces inside the part stay. A part of nothing
// but spaces adds nothing.
void appendPart(std::string& out, RawShortName raw, std::size_t from, std::size_t to) {
    while (to > from && raw[to - 1] == ' ') --to;
    for (std::size_t at = from; at < to; ++at) {
        const std::uint8_t byte = storedByte(raw, at);
        appendUtf8(out, byte < 0x80 ? char32_t{byte} : char32_t{kCodePage850[byte - 0x80]});
    }
}

// In code page 850 the bytes from 0x80 up are letters and signs.
bool isControlByte(std::uint8_t byte) { return byte < 0x20 || byte == 0x7F; }

// The next character of `text` from `at`, which it passes. A byte that begins no valid sequence
// stands for itself above the code points, so that it equals nothing but itself.
char32_t nextCharacter(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // `at` must lie inside the text, because the lead byte is read before any check.
    const unsigned char lead = byte(at);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    // A sequence cut off by the end of the text is treated like a bad lead byte: one byte is
    // passed, and the rest is looked at on the next call.
    if (length == 0 || at + length > text.size()) return 0x110000 + byte(at++);
    // The mask strips the length bits from the lead byte. For 0xC3 0xA9 it leaves 3, and 3 << 6 |
    // 0x29 gives 0xE9.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        // `at` has not moved yet, so only the lead byte is passed and the byte that broke the
        // sequence can begin a character of its own.
        if ((byte(at + i) & 0xC0) != 0x80) return 0x110000 + byte(at++);
        c = c << 6 | (byte(at + i) & 0x3F);
    }
    at += length;
    return c;
}

locale_t unicodeLocale() {
    // Made once, on the first call, and kept for the life of the process. It leaves the program's
    // own locale alone, and is null where the system has no C.UTF-8, which the caller must check.
    static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return locale;
}

}  // namespace

// The dot is not stored: "LONGNA~1TXT" gives "LONGNA~1.TXT", and a blank extension adds no dot.
std::string shortNameOf(RawShortName raw) {
    std::string name;
    appendPart(name, raw, 0, 8);
    std::string extension;
    appendPart(extension, raw, 8, 11);
    return extension.empty() ? name : name + "." + extension;
}

// Only a leading space is refused, since later ones may be padding. The dot is refused because
// shortNameOf adds its own, and a stored one would make two different names look alike.
bool isValidShortName(RawShortName raw) {
    if (raw[0] == ' ') return false;
    for (std::size_t at = 0; at < raw.size(); ++at) {
        // Goes through storedByte so that a leading 0x05, which stands for 0xE5, is not refused as
        // a control byte.
        const std::uint8_t byte = storedByte(raw, at);
        if (isControlByte(byte) ||
            std::string_view("\"*+,./:;<=>?[\\]|").find(static_cast<char>(byte)) != std::string_view::npos)
            return false;
    }
    return true;
}

std::string labelOf(RawShortName raw) {
    if (std::any_of(raw.begin(), raw.end(), [](std::uint8_t byte) { return isControlByte(byte); }))
        return {};
    // A label uses the eleven bytes as one text, so no dot is put after the eighth.
    std::string label;
    appendPart(label, raw, 0, raw.size());
    return label;
}

// Rotates the sum right by one bit and adds the next byte, modulo 256: after 0x41, the byte 0x42
// gives 0x80 + 0x20 + 0x42 = 0xE2. It runs over the bytes as stored, padding included.
std::uint8_t shortNameChecksum(RawShortName raw) {
    std::uint8_t sum = 0;
    for (const std::uint8_t byte : raw)
        sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + byte);
    return sum;
}

std::optional<std::string> utf8FromUtf16(std::u16string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char32_t unit = text[at];
        // A low surrogate seen here has no high one before it, because a proper pair is passed as
        // a whole below.
        if (unit >= 0xDC00 && unit <= 0xDFFF) return std::nullopt;
        if (unit < 0xD800 || unit > 0xDBFF) {
            appendUtf8(out, unit);
            continue;
        }
        if (at + 1 == text.size() || text[at + 1] < 0xDC00 || text[at + 1] > 0xDFFF) return std::nullopt;
        // Each half carries 10 bits: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The
        // ++at passes the second half.
        appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[++at] - 0xDC00u));
    }
    return out;
}

// Works byte by byte, which is enough because the forbidden signs are ASCII and bytes of longer
// UTF-8 sequences are 0x80 or above. When this fails, entryOf leaves the long name empty and the
// short one is shown.
bool isValidLongName(std::string_view utf8) {
    if (utf8.empty() || utf8 == "." || utf8 == "..") return false;
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        const auto byte = static_cast<unsigned char>(utf8[at]);
        // The C1 controls are U+0080 to U+009F: 0xC2 then 0x80 to 0x9F.
        const bool c1 =
            byte == 0xC2 && at + 1 < utf8.size() && static_cast<unsigned char>(utf8[at + 1]) <= 0x9F;
        if (byte < 0x20 || byte == 0x7F || c1 ||
            std::string_view("\\/:*?\"<>|").find(utf8[at]) != std::string_view::npos)
            return false;
    }
    return true;
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Compares one character at a time in upper case, so texts of different byte lengths can still be
// equal, and lengths must not be compared beforehand. Characters are mapped one to one: a letter
// whose capital form is two letters does not match that pair.
bool equalsFoldingUnicodeCase(std::string_view utf8a, std::string_view utf8b) {
    const locale_t locale = unicodeLocale();
    // Without the locale only ASCII letters are folded, so names that differ in the case of an
    // accented letter count as different.
    if (!locale) return equalsIgnoringAsciiCase(utf8a, utf8b);
    const auto folded = [locale](char32_t c) {
        // Values from 0x110000 up stand for stray bytes, not characters, so they are kept away
        // from towupper_l.
        return c < 0x110000 ? ::towupper_l(static_cast<wint_t>(c), locale) : static_cast<wint_t>(c);
    };
    std::size_t a = 0;
    std::size_t b = 0;
    while (a < utf8a.size() && b < utf8b.size())
        if (folded(nextCharacter(utf8a, a)) != folded(nextCharacter(utf8b, b))) return false;
    // The loop stops at the end of the shorter text; both must be used up, or a mere prefix would
    // count as equal.
    return a == utf8a.size() && b == utf8b.size();
}

}  // namespace platform::disk
