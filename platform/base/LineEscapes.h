// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// "\t", "\n" and "\r" for the three controls that a line escape writes by letter; null otherwise.
inline const char* controlEscapeOf(char c) {
    switch (c) {
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\r': return "\\r";
    default: return nullptr;
    }
}

// The backslash escapes that keep a value on one line of a text file, as both the settings file
// and a desktop entry write them: tab, newline, carriage return and the backslash itself.
inline void appendLineEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        if (const char* escape = controlEscapeOf(c))
            out += escape;
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
}

// For a message that a terminal shows, text from outside (a name read from a file or a disk
// image, an argument, another program's words) with every control character written out, so that
// none moves the cursor, changes the colours or starts a line of its own: tab, newline and
// carriage return by letter, the other C0 controls and DEL as \xHH, and the C1 controls of UTF-8
// as \u0080 to \u009F. A backslash stays as it is: it is the separator of DOS paths.
inline void appendControlsEscaped(std::string& out, std::string_view text) {
    char code[8];
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (const char* escape = controlEscapeOf(text[i])) {
            out += escape;
        } else if (byte < 0x20 || byte == 0x7F) {
            std::snprintf(code, sizeof code, "\\x%02X", byte);
            out += code;
        } else if (c1) {
            std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned char>(text[++i]));
            out += code;
        } else {
            out += text[i];
        }
    }
}

}  // namespace platform
