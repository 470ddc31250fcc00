// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "vantrel/names/FormNames.h"
#include "vantrel/animation/PaletteRotation.h"
#include "vantrel/logo/bitmap/LogoBitmap.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {
class Failure;
}

// The animation test viewer: plays the startup screen's palette cycling on a private copy of
// the source in a temporary file, one entry every 70 ms, until its picture is clicked.
namespace vantrel::animation {

class aniForm2 : public platform::Form {
    Q_OBJECT

public:
    static constexpr platform::FormName formName = names::aniForm2;
    aniForm2();
    // The temporary file goes however the viewer goes: click, close box, end of the program or
    // a load that failed part-way.
    ~aniForm2() override;
    void Form_Load() override;

    // One step: turns the cycled run by one entry, rewrites the header block at the start of the
    // temporary file and shows the picture from it again.
    void Rotate();

    platform::Image* Image1;
    platform::Timer* Timer1;

private:
    void connectHandlers();
    void Timer1_Timer();
    void Image1_Click();

    void copyToTemporaryFile(const std::string& sourceDosPath);
    void showTemporaryFile();
    void stopAnimation(const platform::Failure& failure);
    void removeTemporaryFile() noexcept;

    std::array<std::uint8_t, logo::headerBlockLength> header_{};
    std::uint8_t startingEntry_ = logo::defaultStartingEntry;
    CycleDirection direction_ = CycleDirection::Forward;
    std::filesystem::path temporaryFile_;
};

}  // namespace vantrel::animation
