// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/animation/PaletteRotation.h"

#include <algorithm>

namespace vantrel::animation {

// Rotates the header block in place from the starting entry to the block's end, which relies on
// the palette coming last. From 236, twenty entries turn; from 255, nothing changes.
void rotateCycledRun(HeaderBlock header, std::uint8_t startingEntry, CycleDirection direction) {
    const auto run = header.begin() + static_cast<std::ptrdiff_t>(logo::paletteEntryOffset(startingEntry));
    const auto end = header.end();
    constexpr auto entry = static_cast<std::ptrdiff_t>(logo::paletteEntryLength);
    if (direction == CycleDirection::Forward)
        std::rotate(run, run + entry, end);
    else
        std::rotate(run, end - entry, end);
}

}  // namespace vantrel::animation
