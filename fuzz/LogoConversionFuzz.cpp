// SPDX-License-Identifier: GPL-3.0-or-later
// Any file made into a logo: the input's first byte chooses the fit, the dithering and the
// cycled band, its second the band's starting entry, the rest is the picture file.
#include "FuzzSupport.h"

#include "platform/base/Failure.h"
#include "vantrel/logo/LogoConversion.h"

#include <QImageReader>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace {

namespace logo = vantrel::logo;

// Every decoded pixel is read once, which costs about a microsecond under the fuzzer's
// instrumentation: a 47-byte GIF whose screen is 10794 x 10794 takes minutes here and under a
// second in a release build. Larger pictures test speed, not correctness, so they are passed over.
constexpr std::uint64_t largestFuzzedPixelCount = std::uint64_t{1} << 21;

std::uint64_t pixelsAt(std::span<const std::uint8_t> file, std::size_t at) {
    const std::uint64_t width = file[at] | unsigned{file[at + 1]} << 8;
    const std::uint64_t height = file[at + 2] | unsigned{file[at + 3]} << 8;
    return width * height;
}

// The first frame's width and height follow its descriptor's 0x2C and position; extension blocks
// (0x21, a label, then sub-blocks up to an empty one) may come before it.
std::uint64_t gifFirstFramePixels(std::span<const std::uint8_t> file) {
    std::size_t at = 13;
    if (file[10] & 0x80) at += 3 * (std::size_t{2} << (file[10] & 7));
    while (at < file.size() && file[at] == 0x21) {
        at += 2;
        while (at < file.size() && file[at] != 0) at += file[at] + 1;
        ++at;
    }
    return at + 9 <= file.size() && file[at] == 0x2C ? pixelsAt(file, at + 5) : 0;
}

// Qt decodes a GIF at the size of its logical screen, or of its first frame where the screen
// claims none, which its reader does not report.
bool gifScreenLargerThanFuzzed(std::span<const std::uint8_t> file) {
    if (file.size() < 13 || !std::equal(file.begin(), file.begin() + 4, "GIF8")) return false;
    return std::max(pixelsAt(file, 6), gifFirstFramePixels(file)) > largestFuzzedPixelCount;
}

bool claimsMoreThanFuzzedPixels(const std::filesystem::path& file) {
    const QSize claimed = QImageReader(QString::fromStdString(file.string())).size();
    return claimed.isValid() &&
           std::uint64_t(claimed.width()) * std::uint64_t(claimed.height()) > largestFuzzedPixelCount;
}

logo::ConversionOptions optionsFrom(std::uint8_t choices, std::uint8_t startingEntry) {
    logo::ConversionOptions options;
    options.fit = static_cast<logo::Fit>(choices % 3);
    options.dither = choices & 4;
    options.background = choices & 8 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    if (choices & 16 && startingEntry > 0) options.band = logo::CycledBand{.startingEntry = startingEntry};
    return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || gifScreenLargerThanFuzzed({data + 2, size - 2})) return 0;
    fuzzing::ensureApplication();
    const std::filesystem::path file = fuzzing::sandbox() / "picture";
    fuzzing::writeFile(file, {data + 2, size - 2});
    if (claimsMoreThanFuzzedPixels(file)) return 0;
    logo::LogoPicture picture;
    try {
        picture =
            logo::convertPicture(QString::fromStdString(file.string()), optionsFrom(data[0], data[1]));
    } catch (const platform::Failure&) {
        return 0;
    }
    if (picture.pixels.size() != logo::logoPixelCount) __builtin_trap();
    if (logo::encodeLogo(picture).size() != logo::logoLength) __builtin_trap();
    const QImage readBack = logo::toImage(picture);
    if (readBack.width() != logo::logoWidth || readBack.height() != logo::logoHeight) __builtin_trap();
    return 0;
}
