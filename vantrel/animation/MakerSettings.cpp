// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/animation/MakerSettings.h"

#include "platform/settings/SettingsStore.h"
#include "vantrel/animation/StartingEntry.h"

#include <string>

namespace vantrel::animation {

namespace {

// Carries the maker's field values to and from one section of the per-user settings store, where
// each value is kept as text under its own key. Both directions share the key names below, so
// renaming one cuts off the values users have already stored.
constexpr const char* kApplication = "Qyv Computer Applications";
constexpr const char* kSection = "Animated Logo Utility";
constexpr const char* kSourceKey = "Source";
constexpr const char* kTargetKey = "Target";
constexpr const char* kStartingEntryKey = "Starting Entry";
constexpr const char* kReversePaletteKey = "Reverse Palette";
constexpr int kGreyCheck = 2;

platform::SettingsStore store() { return platform::SettingsStore::forUser(); }

}  // namespace

MakerSettings readMakerSettings(const MakerSettings& current) {
    const platform::SettingsSection stored = store().readSection(kApplication, kSection);
    // The current value serves as the default text, so an absent key converts back to it: 236
    // becomes "236" and then 236 again. With the range 1 to 255, a stored "300" gives 255, while
    // "abc" converts to nothing and value_or keeps the current value.
    const auto number = [&](const char* key, int kept, int minimum, int maximum) {
        return storedWholeNumber(stored.read(key, std::to_string(kept)), minimum, maximum).value_or(kept);
    };
    return {
        .source = current.source,
        .target = QString::fromStdString(stored.read(kTargetKey, current.target.toStdString())),
        .startingEntry =
            number(kStartingEntryKey, current.startingEntry, firstStartingEntry, lastStartingEntry),
        .reversePalette = number(kReversePaletteKey, current.reversePalette, 0, kGreyCheck),
    };
}

void writeMakerSettings(const MakerSettings& settings) {
    store().write(kApplication, kSection,
                  {
                      {kSourceKey, settings.source.toStdString()},
                      {kTargetKey, settings.target.toStdString()},
                      {kStartingEntryKey, std::to_string(settings.startingEntry)},
                      {kReversePaletteKey, std::to_string(settings.reversePalette)},
                  });
}

}  // namespace vantrel::animation
