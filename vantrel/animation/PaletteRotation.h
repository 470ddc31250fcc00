// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vantrel/logo/bitmap/LogoBitmap.h"

#include <cstdint>
#include <span>

// The palette cycling of the Windows 95 startup screen, played on a logo's header block.
namespace vantrel::animation {

enum class CycleDirection { Forward, Reverse };

using HeaderBlock = std::span<std::uint8_t, logo::headerBlockLength>;

// One step: the palette entries from the starting entry to 255 turn round by one whole entry.
// Forward, entry i takes what entry i + 1 held and entry 255 what the starting entry held;
// reverse, the other way. Every other byte of the block stays.
void rotateCycledRun(HeaderBlock header, std::uint8_t startingEntry, CycleDirection direction);

}  // namespace vantrel::animation
