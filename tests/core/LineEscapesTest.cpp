// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/LineEscapes.h"

#include <gtest/gtest.h>

namespace {

std::string controlsEscaped(std::string_view text) {
    std::string out;
    platform::appendControlsEscaped(out, text);
    return out;
}

// What a terminal would obey is written out; the rest of UTF-8, and DOS paths, stay as they are.
TEST(LineEscapesTest, AMessageShowsEveryControlCharacterWrittenOut) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"c:\\logo.sys", "c:\\logo.sys"},
        {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
        {std::string_view("\x00\x1b[2J\x7f", 6), "\\x00\\x1B[2J\\x7F"},
        {"\xc2\x9b"
         "31m \xc2\x85",
         "\\u009B31m \\u0085"},
        {"caf\xc3\xa9 \xc2\xa0 \xe2\x80\xa8", "caf\xc3\xa9 \xc2\xa0 \xe2\x80\xa8"},
        {"\xc2", "\xc2"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(controlsEscaped(text), shown) << text;
}

}  // namespace
