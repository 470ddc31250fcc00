// SPDX-License-Identifier: GPL-3.0-or-later
// The logo transform on a source of any content and length, into a fresh target, an old longer
// target, or the source itself. The input's first byte is the starting entry, its second the
// choices, the rest the source (padded to a logo's length when the choices ask for it).
#include "FuzzSupport.h"

#include "platform/base/Failure.h"
#include "vantrel/logo/bitmap/LogoBitmap.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace logo = vantrel::logo;
using Bytes = std::vector<std::uint8_t>;

enum Choice : std::uint8_t { Reverse = 1, InPlace = 2, OldTarget = 4, PadToLogo = 8 };

Bytes readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the target's first logo-length bytes must hold after a transform of `source`.
Bytes transformed(Bytes source, std::uint8_t startingEntry, bool reverse) {
    source.resize(logo::logoLength);
    source[logo::startingEntryOffset] = startingEntry;
    source[logo::startingEntryZeroOffset] = 0;
    if (reverse) logo::flip(std::span(source).subspan(logo::headerBlockLength), startingEntry);
    return source;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t startingEntry = data[0];
    const std::uint8_t choices = data[1];
    Bytes source(data + 2, data + size);
    if (choices & PadToLogo && source.size() < logo::logoLength) source.resize(logo::logoLength, 0x5A);

    const fs::path drive = fuzzing::sandbox() / "data/vantrel/drive_c";
    fs::remove(drive / "target.sys");
    fuzzing::writeFile(drive / "SOURCE.BMP", source);
    const Bytes oldTarget(logo::logoLength + 1000, 0xC3);
    if (choices & OldTarget) fuzzing::writeFile(drive / "target.sys", oldTarget);
    const char* target = choices & InPlace ? "c:\\source.bmp" : "c:\\target.sys";
    const fs::path targetFile = drive / (choices & InPlace ? "SOURCE.BMP" : "target.sys");
    const bool reverse = choices & Reverse;
    const Bytes before = fs::exists(targetFile) ? readFile(targetFile) : Bytes();

    try {
        logo::transformLogo("c:\\source.bmp", target, startingEntry, reverse);
    } catch (const platform::Failure&) {
        // A failed transform leaves the target as it was.
        if ((fs::exists(targetFile) ? readFile(targetFile) : Bytes()) != before) __builtin_trap();
        return 0;
    }
    if (source.size() < logo::logoLength) __builtin_trap();  // a short source cannot succeed
    const Bytes written = readFile(targetFile);
    const Bytes expected = transformed(source, startingEntry, reverse);
    if (written.size() < logo::logoLength ||
        !std::equal(expected.begin(), expected.end(), written.begin()))
        __builtin_trap();
    // Whatever an old target held past the logo is kept.
    const Bytes& old = choices & InPlace ? source : (choices & OldTarget ? oldTarget : expected);
    if (written.size() != std::max<std::size_t>(old.size(), logo::logoLength)) __builtin_trap();
    if (!std::equal(written.begin() + logo::logoLength, written.end(),
                    old.begin() + static_cast<std::ptrdiff_t>(logo::logoLength)))
        __builtin_trap();
    return 0;
}
