// Any file made into a logo: the input's first byte chooses the fit, the dithering and the
// cycled band, its second the band's starting entry, the rest is the picture file.
#include "FuzzSupport.h"

#include "platform/core/Failure.h"
#include "vantrel/logo/LogoConversion.h"

#include <cstddef>
#include <cstdint>

namespace {

namespace logo = vantrel::logo;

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
    if (size < 2) return 0;
    fuzzing::ensureApplication();
    const std::filesystem::path file = fuzzing::sandbox() / "picture";
    fuzzing::writeFile(file, {data + 2, size - 2});
    logo::LogoPicture picture;
    try {
        picture = logo::convertPicture(QString::fromStdString(file.string()), optionsFrom(data[0], data[1]));
    } catch (const platform::Failure&) {
        return 0;
    }
    if (picture.pixels.size() != logo::logoPixelCount) __builtin_trap();
    if (logo::encodeLogo(picture).size() != logo::logoLength) __builtin_trap();
    const QImage readBack = logo::toImage(picture);
    if (readBack.width() != logo::logoWidth || readBack.height() != logo::logoHeight) __builtin_trap();
    return 0;
}
