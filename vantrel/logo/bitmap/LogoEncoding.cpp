// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/bitmap/LogoEncoding.h"

#include "platform/files/Files.h"

namespace vantrel::logo {

// Builds a logo's bytes, from the kept file or by encoding palette and pixels as an 8-bit BMP, and
// writes them out through an atomic file.
std::vector<std::uint8_t> encodeLogo(const LogoPicture& picture) {
    // A kept file of any other length, empty included, is passed over and the pixels are encoded.
    if (picture.keptFile.size() == logoLength) return picture.keptFile;
    const platform::bitmap::IndexedImage image{
        logoWidth, logoHeight, 8, {picture.palette.begin(), picture.palette.end()}, picture.pixels};
    // 2835 pixels a metre: 72 dpi both ways.
    return platform::bitmap::encodeBmp(
        image, {.pixelsPerMetre = 2835, .importantColours = picture.startingEntry});
}

void writeLogoFile(const LogoPicture& picture, std::string_view targetDosPath) {
    // Encoded before the target is opened, so a failure here never touches it.
    const std::vector<std::uint8_t> bytes = encodeLogo(picture);
    platform::files::AtomicFile target(targetDosPath);
    target.write(bytes);
    target.commit();
}

}  // namespace vantrel::logo
