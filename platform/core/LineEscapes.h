// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The backslash escapes that keep a value on one line of a text file, as both the settings file
// and a desktop entry write them: tab, newline, carriage return and the backslash itself.
inline void appendLineEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        default: out += c;
        }
    }
}

}  // namespace platform
