// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The names of FAT folder entries, decoded from their bytes: 8.3 names in code page 850 (as
// mtools reads them), long names in UTF-16. Each becomes UTF-8.
namespace platform::disk {

using RawShortName = std::span<const std::uint8_t, 11>;

// "LONGNA~1.TXT"; a first byte 0x05 stands for 0xE5. The padding blanks are dropped.
std::string shortNameOf(RawShortName raw);
// A name DOS could have made: no control character, none of "*+,./:;<=>?[\]|, no blank first.
bool isValidShortName(RawShortName raw);
// A volume label: the eleven characters as they stand, without the padding blanks; empty when
// it holds a control character.
std::string labelOf(RawShortName raw);
// The byte that ties long-name entries to their 8.3 entry.
std::uint8_t shortNameChecksum(RawShortName raw);

// nullopt for an unpaired surrogate.
std::optional<std::string> utf8FromUtf16(std::u16string_view text);
// A name that Windows takes for a file: not empty, not "." or "..", no control character and
// none of \/:*?"<>|.
bool isValidLongName(std::string_view utf8);

bool isAscii(std::string_view text);
// Whether two names are one as a UTF-8 locale's towupper() sees them, which is how mtools compares
// names there: it folds the case of all of Unicode ("logo.\u017fys" is LOGO.SYS), not of ASCII
// alone. Where the C library has no C.UTF-8 locale, mtools falls back to ASCII, and so does this.
bool equalsFoldingUnicodeCase(std::string_view utf8a, std::string_view utf8b);

}  // namespace platform::disk
