// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/Controls.h"
#include "vantrel/logo/bitmap/LogoEncoding.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <optional>

// A logo in an image control as the 4:3 screen shows it, its cycled run turned a step at a time
// as Windows 95 turns it while it starts.
namespace vantrel::convert {

class LogoPreview {
public:
    explicit LogoPreview(platform::Image* image) : image_(image) {}

    void show(const logo::LogoPicture& picture);
    // The control shows nothing, and there is no logo.
    void clear();
    // One step of the cycled run, shown.
    void cycle();

    const std::optional<logo::LogoPicture>& logo() const { return logo_; }
    bool hasCycledRun() const { return logo_ && logo_->startingEntry != 0; }

private:
    void paint();

    platform::Image* image_;
    std::optional<logo::LogoPicture> logo_;
    std::array<std::uint8_t, logo::headerBlockLength> header_{};  // the palette as cycled so far
    QImage frame_;
};

}  // namespace vantrel::convert
