// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

// The logo bitmap that Windows 95 shows as a startup or shutdown screen: a 320 x 400, 256-colour
// BMP of exactly 129078 bytes, and the transform that prepares a copy for palette cycling.
namespace vantrel::logo {

// Both file headers and the palette, handled as one unit.
inline constexpr std::size_t headerBlockLength = 1078;
inline constexpr std::size_t blockLength = 32000;
inline constexpr std::array<std::uint64_t, 4> blockOffsets{1078, 33078, 65078, 97078};
inline constexpr std::uintmax_t logoLength = headerBlockLength + blockOffsets.size() * blockLength;
static_assert(logoLength == 129078);
static_assert(blockOffsets.back() + blockLength == logoLength);

// The low two bytes of biClrImportant: Windows cycles the palette from the entry written here.
inline constexpr std::size_t startingEntryOffset = 50;
inline constexpr std::size_t startingEntryZeroOffset = 51;
inline constexpr std::size_t paletteOffset = 54;
inline constexpr std::size_t paletteEntryLength = 4;  // blue, green, red, reserved
inline constexpr std::uint8_t defaultStartingEntry = 236;

constexpr std::size_t paletteEntryOffset(std::uint8_t entry) {
    return paletteOffset + paletteEntryLength * entry;
}
static_assert(paletteEntryOffset(255) + paletteEntryLength == headerBlockLength);

// The only content test the system makes: the length, never a header field.
bool passesLogoLengthTest(std::uintmax_t length);
// False also when the length cannot be determined (no such file, a wildcard, an empty name).
bool passesLogoLengthTest(std::string_view dosPath);

// Mirrors the cycled run S..255 onto itself (c >= S becomes 255 - (c - S)) so that its colours
// travel the other way; bytes below S stay. Any length; applied twice it restores the block.
void flip(std::span<std::uint8_t> block, std::uint8_t startingEntry);

// What the transform does to each pixel block when the reverse choice is on.
using BlockOperation = std::function<void(std::span<std::uint8_t>)>;

// Copies the source logo to the target with the starting entry recorded at offsets 50 and 51
// and, when `reverse`, each 32000-byte pixel block passed through `flipBlock`. The target is
// replaced in one step: an existing one longer than a logo keeps its bytes past the logo, and a
// failure (thrown as platform::Failure) leaves it whole. Source and target may be one file. In a
// folder that takes no new file, a writable target is overwritten in place instead.
void transformLogo(std::string_view sourceDosPath, std::string_view targetDosPath,
                   std::uint8_t startingEntry, bool reverse, const BlockOperation& flipBlock);
// The same with logo::flip at `startingEntry`.
void transformLogo(std::string_view sourceDosPath, std::string_view targetDosPath,
                   std::uint8_t startingEntry, bool reverse);

}  // namespace vantrel::logo
