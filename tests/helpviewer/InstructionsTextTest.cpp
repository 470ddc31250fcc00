// SPDX-License-Identifier: GPL-3.0-or-later
// The instructions text of the Help window, as the build fills in the contact endpoints.
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Checks the instructions text in the source tree: its length, its bytes, its section headings and
// its two lists. The byte test reads the file as it is; the others go through configuredText,
// which first puts endpoint values in place of the placeholders. The heading and list tests then
// split that text with linesOf.
const char* const kInstructions = VANTREL_SOURCE_DIR "/vantrel/resources/text/instructions.txt";

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a value that contains its own placeholder is
    // not replaced again. `from` must not be empty: it would match at every position and the loop
    // would not end.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// With the endpoints' default values.
std::string configuredText() {
    std::string text = readFile(kInstructions);
    const std::pair<const char*, const char*> endpoints[] = {
        {"@VANTREL_SUPPORT_EMAIL@", "support@zephalon.example"},
        {"@VANTREL_PRODUCT_WEB@", "www.zephalon.example/vantrel"},
        {"@VANTREL_SUPPORT_PAGE@", "https://www.zephalon.example/support"},
    };
    for (const auto& [placeholder, value] : endpoints) {
        EXPECT_NE(text.find(placeholder), std::string::npos) << placeholder;
        replaceAll(text, placeholder, value);
    }
    return text;
}

// Splits at CR LF only; a lone CR or LF stays inside its line. What follows the last break is
// added too, so "a\r\nb\r\n" gives "a", "b" and an empty line, and an empty text gives one empty
// line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    for (auto end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    lines.push_back(text.substr(start));
    return lines;
}

bool isUnderline(const std::string& line) {
    return !line.empty() && line.find_first_not_of('~') == std::string::npos;
}

TEST(InstructionsText, LengthFitsTheWindowsText) {
    const std::string text = configuredText();
    EXPECT_GE(text.size(), 7400u);
    EXPECT_LE(text.size(), 7500u);
    // A placeholder is enclosed in two '@', so one left behind would raise the count from 1 to 3.
    EXPECT_EQ(std::count(text.begin(), text.end(), '@'), 1)
        << "the e-mail address once, no placeholder left";
}

TEST(InstructionsText, IsPlainAsciiWithCrLfLineBreaks) {
    const std::string text = readFile(kInstructions);
    ASSERT_FALSE(text.empty());
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        // Where char is signed, bytes from 0x80 up are negative; the cast gives their real value
        // for the range check and the message.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        EXPECT_TRUE(c == '\t' || c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F))
            << "byte " << int(c) << " at " << i;
        if (c == '\n') {
            EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
        }
        if (c == '\r') {
            EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at " << i;
        }
    }
    EXPECT_NE(text.find("\r\n\t"), std::string::npos) << "items are indented by tabs";
}

TEST(InstructionsText, TenSectionsInOrderEachUnderlinedToItsLength) {
    const std::vector<std::string> lines = linesOf(configuredText());
    std::vector<std::string> headings;
    // Starts at the second line because the heading is read from the line before the underline.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (!isUnderline(lines[i])) continue;
        EXPECT_EQ(lines[i].size(), lines[i - 1].size()) << "under \"" << lines[i - 1] << '"';
        headings.push_back(lines[i - 1]);
    }
    const std::vector<std::string> expected = {
        "Vantrel 32 - Version 3 - Zephalon Software",
        "Background",
        "Features:",
        "Notes",
        "Contact",
        "Legal stuff.",
        "All you need to know about animated Logo's",
        "Notes on making animated startup screens",
        "Steps to create Animated Logo:",
        "Credits",
    };
    EXPECT_EQ(headings, expected);
}

TEST(InstructionsText, FeaturesAndStepsAreIndentedLists) {
    const std::vector<std::string> lines = linesOf(configuredText());
    const auto section = [&](const std::string& heading) {
        const auto at = std::find(lines.begin(), lines.end(), heading);
        EXPECT_NE(at, lines.end()) << heading;
        std::vector<std::string> items;
        // Two lines on from the heading is the first line below its underline. The list ends at
        // the first empty line, which also makes reading the first character valid; lines without
        // a leading tab are passed over.
        for (auto it = at + 2; it != lines.end() && !it->empty(); ++it)
            if ((*it)[0] == '\t') items.push_back(it->substr(1));
        return items;
    };
    EXPECT_EQ(section("Features:").size(), 5u);
    const std::vector<std::string> steps = section("Steps to create Animated Logo:");
    ASSERT_EQ(steps.size(), 9u);
    // Searching backwards from position 0 can match only at the start, so this asks for a prefix:
    // the item at index 0 must begin with "1. ".
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(steps[i].rfind(std::to_string(i + 1) + ". ", 0), 0u) << steps[i];
}

}  // namespace
