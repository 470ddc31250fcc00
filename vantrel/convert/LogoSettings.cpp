// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/convert/LogoSettings.h"

#include "platform/settings/SettingsStore.h"
#include "vantrel/state/MainSettings.h"

#include <charconv>
#include <string>

namespace vantrel::convert {

namespace {

// These names are the stored format: if one is changed, a value saved under the old name is no
// longer found and the current choice is kept instead.
constexpr const char* kSection = "Make Logo From Picture";
constexpr const char* kFitKey = "Fit";
constexpr const char* kBackgroundKey = "Background";
constexpr const char* kDitherKey = "Dither";
constexpr const char* kAnimateKey = "Animate";
constexpr const char* kStartingEntryKey = "Starting Entry";
constexpr const char* kFirstBandColourKey = "First Band Colour";
constexpr const char* kSecondBandColourKey = "Second Band Colour";

constexpr const char* kAbsent = "";

platform::SettingsStore store() { return platform::SettingsStore::forUser(); }

std::optional<int> wholeNumber(const std::string& text, int minimum, int maximum) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text and lie in range, or nothing is returned: with limits 1
    // and 255, "12x", " 12" and "300" are refused, not trimmed or clamped. A number too large for
    // an int is caught by the error code.
    if (error != std::errc() || end != text.data() + text.size() || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

QString number(int value) { return QString::number(value); }

}  // namespace

logo::ConversionOptions optionsFor(const LogoChoices& choices) {
    // Gravity and speed are not among the window's choices and keep the defaults of
    // ConversionOptions.
    logo::ConversionOptions options;
    options.fit = choices.fit;
    options.background = choices.background;
    options.dither = choices.dither;
    if (choices.animate) options.band = choices.band;
    return options;
}

// The section is read once and each key is judged by itself, so a bad value costs only its own
// choice.
LogoChoices rememberedChoices(const LogoChoices& current) {
    const platform::SettingsSection stored = store().readSection(state::settings::kApplication, kSection);
    const auto text = [&](const char* key) { return stored.read(key, kAbsent); };
    const auto colour = [&](const char* key, QRgb kept) {
        return logo::colourNamed(QString::fromStdString(text(key))).value_or(kept);
    };
    const auto flag = [&](const char* key, bool kept) {
        // Only 0 and 1 count, the forms that rememberChoices writes; "2" or "true" leaves the flag
        // as it was.
        const std::optional<int> value = wholeNumber(text(key), 0, 1);
        return value ? *value == 1 : kept;
    };
    LogoChoices choices;
    choices.fit = logo::fitNamed(QString::fromStdString(text(kFitKey))).value_or(current.fit);
    choices.background = colour(kBackgroundKey, current.background);
    choices.dither = flag(kDitherKey, current.dither);
    choices.animate = flag(kAnimateKey, current.animate);
    // The range check comes before the cast: a stored 256 is refused and the current entry kept,
    // where the bare cast would turn it into 0, which means no cycled run.
    choices.band.startingEntry = static_cast<std::uint8_t>(
        wholeNumber(text(kStartingEntryKey), 1, 255).value_or(current.band.startingEntry));
    choices.band.first = colour(kFirstBandColourKey, current.band.first);
    choices.band.second = colour(kSecondBandColourKey, current.band.second);
    return choices;
}

void rememberChoices(const LogoChoices& choices) {
    const auto value = [](const char* key, const QString& text) {
        return platform::SettingsValue{key, text.toStdString()};
    };
    // The band is stored even while animation is off, so switching it on in a later session brings
    // back the same entry and colours.
    store().write(state::settings::kApplication, kSection,
                  {
                      value(kFitKey, logo::nameOf(choices.fit)),
                      value(kBackgroundKey, logo::nameOf(choices.background)),
                      value(kDitherKey, number(choices.dither ? 1 : 0)),
                      value(kAnimateKey, number(choices.animate ? 1 : 0)),
                      value(kStartingEntryKey, number(choices.band.startingEntry)),
                      value(kFirstBandColourKey, logo::nameOf(choices.band.first)),
                      value(kSecondBandColourKey, logo::nameOf(choices.band.second)),
                  });
}

}  // namespace vantrel::convert
