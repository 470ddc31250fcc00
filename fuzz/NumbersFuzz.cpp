// SPDX-License-Identifier: GPL-3.0-or-later
// Any text through the classic number conversions and the starting entry built on them.
#include "vantrel/animation/ClassicNumbers.h"
#include "vantrel/animation/StartingEntry.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace animation = vantrel::animation;

// Traps when a conversion breaks its promise: a whole number that is NaN, an entry or stored
// number outside its range, or an int that does not survive str and val. An empty result is
// accepted, as text may be refused.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double value = animation::val(text);
    (void)animation::roundHalfToEven(value);
    if (const auto whole = animation::wholeTextNumber(text); whole && std::isnan(*whole)) __builtin_trap();
    if (const auto entry = animation::typedStartingEntry(text);
        entry && (*entry < animation::firstStartingEntry || *entry > animation::lastStartingEntry))
        __builtin_trap();
    if (const auto stored = animation::storedWholeNumber(text, 1, 255);
        stored && (*stored < 1 || *stored > 255))
        __builtin_trap();
    // The same bytes serve again as a raw int, copied because the input need not be aligned. The
    // comparison can be exact, since a double holds every 32-bit int without rounding.
    if (size >= sizeof(int)) {
        int number;
        std::memcpy(&number, data, sizeof number);
        const std::string shown = animation::str(number);
        if (animation::val(shown) != number) __builtin_trap();
    }
    return 0;
}
