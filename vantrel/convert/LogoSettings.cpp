// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/convert/LogoSettings.h"

#include "platform/settings/SettingsStore.h"
#include "vantrel/state/MainSettings.h"

#include <charconv>
#include <string>

namespace vantrel::convert {

namespace {

constexpr const char* kSection = "Make Logo From Picture";
constexpr const char* kFitKey = "Fit";
constexpr const char* kBackgroundKey = "Background";
constexpr const char* kDitherKey = "Dither";
constexpr const char* kAnimateKey = "Animate";
constexpr const char* kStartingEntryKey = "Starting Entry";
constexpr const char* kFirstBandColourKey = "First Band Colour";
constexpr const char* kSecondBandColourKey = "Second Band Colour";

constexpr const char* kAbsent = "";

class StoredChoices {
public:
    std::string text(const char* key) const {
        return store_.read(state::settings::kApplication, kSection, key, kAbsent);
    }

    void write(const char* key, const QString& value) {
        store_.write(state::settings::kApplication, kSection, key, value.toStdString());
    }

private:
    platform::SettingsStore store_ = platform::SettingsStore::forUser();
};

std::optional<int> wholeNumber(const std::string& text, int minimum, int maximum) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

QString number(int value) { return QString::number(value); }

}  // namespace

logo::ConversionOptions optionsFor(const LogoChoices& choices) {
    logo::ConversionOptions options;
    options.fit = choices.fit;
    options.background = choices.background;
    options.dither = choices.dither;
    if (choices.animate) options.band = choices.band;
    return options;
}

LogoChoices rememberedChoices(const LogoChoices& current) {
    const StoredChoices stored;
    const auto colour = [&](const char* key, QRgb kept) {
        return logo::colourNamed(QString::fromStdString(stored.text(key))).value_or(kept);
    };
    const auto flag = [&](const char* key, bool kept) {
        const std::optional<int> value = wholeNumber(stored.text(key), 0, 1);
        return value ? *value == 1 : kept;
    };
    LogoChoices choices;
    choices.fit = logo::fitNamed(QString::fromStdString(stored.text(kFitKey))).value_or(current.fit);
    choices.background = colour(kBackgroundKey, current.background);
    choices.dither = flag(kDitherKey, current.dither);
    choices.animate = flag(kAnimateKey, current.animate);
    choices.band.startingEntry = static_cast<std::uint8_t>(
        wholeNumber(stored.text(kStartingEntryKey), 1, 255).value_or(current.band.startingEntry));
    choices.band.first = colour(kFirstBandColourKey, current.band.first);
    choices.band.second = colour(kSecondBandColourKey, current.band.second);
    return choices;
}

void rememberChoices(const LogoChoices& choices) {
    StoredChoices stored;
    stored.write(kFitKey, logo::nameOf(choices.fit));
    stored.write(kBackgroundKey, logo::nameOf(choices.background));
    stored.write(kDitherKey, number(choices.dither ? 1 : 0));
    stored.write(kAnimateKey, number(choices.animate ? 1 : 0));
    stored.write(kStartingEntryKey, number(choices.band.startingEntry));
    stored.write(kFirstBandColourKey, logo::nameOf(choices.band.first));
    stored.write(kSecondBandColourKey, logo::nameOf(choices.band.second));
}

}  // namespace vantrel::convert
