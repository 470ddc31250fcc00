// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file's text: refused as damaged, or read into entries that are written back
// and read again to the same entries.
#include "platform/settings/SettingsStore.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<platform::SettingsEntry> entries;
    try {
        entries = platform::parseSettings(text);
    } catch (const platform::SettingsDamaged& damaged) {
        if (damaged.line() < 1) __builtin_trap();
        return 0;
    }
    if (platform::parseSettings(platform::formatSettings(entries)) != entries) __builtin_trap();
    return 0;
}
