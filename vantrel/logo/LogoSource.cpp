#include "vantrel/logo/LogoSource.h"

#include "vantrel/logo/PictureReading.h"

#include "platform/core/Files.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace vantrel::logo {

namespace {

// The byte at offset 50 of a file that passes the logo length test.
std::uint8_t storedStartingEntryOf(const std::string& typed) {
    if (!passesLogoLengthTest(typed)) return 0;
    std::array<std::uint8_t, 1> entry{};
    platform::files::RawFile(typed, platform::files::RawFile::Mode::Read)
        .readAt(startingEntryOffset, entry);
    return entry[0];
}

bool isLogoShaped(const QImage& image) {
    return image.format() == QImage::Format_Indexed8 && image.width() == logoWidth &&
           image.height() == logoHeight && image.colorCount() <= 256;
}

LogoPicture asItIs(const QImage& image) {
    LogoPicture picture;
    const QList<QRgb> table = image.colorTable();
    for (qsizetype i = 0; i < table.size(); ++i) picture.palette[std::size_t(i)] = rgbOf(table[i]);
    for (int y = 0; y < logoHeight; ++y)
        std::copy_n(image.constScanLine(y), logoWidth,
                    picture.pixels.begin() + std::ptrdiff_t{y} * logoWidth);
    return picture;
}

SpareReduction spareFor(std::optional<Fit> onlyFit) {
    return [onlyFit](QSize claimed) {
        if (onlyFit) return spareReduction(claimed, *onlyFit, logoHeight);
        double spare = spareReduction(claimed, Fit::Contain, logoHeight);
        for (const Fit fit : {Fit::Cover, Fit::Stretch})
            spare = std::min(spare, spareReduction(claimed, fit, logoHeight));
        return spare;
    };
}

}  // namespace

LogoSource LogoSource::read(const QString& path, const CancelFlag* cancel, std::optional<Fit> onlyFit) {
    stopIfCancelled(cancel);
    const std::string typed = path.toStdString();
    LogoSource source(readPicture(typed, spareFor(onlyFit)));
    if (isLogoShaped(source.picture_)) source.storedStartingEntry_ = storedStartingEntryOf(typed);
    stopIfCancelled(cancel);
    return source;
}

LogoSource::LogoSource(QImage picture) : picture_(std::move(picture)) {}

bool LogoSource::keptAsItIs() const { return isLogoShaped(picture_); }

const ScaledPicture& LogoSource::scaledFor(const ConversionOptions& options, const CancelFlag* cancel) {
    const ScaledFor wanted{options.fit, options.gravity, frameHeightFor(options),
                           picture_.hasAlphaChannel() ? options.background : QRgb{}};
    if (scaledFor_ != wanted) {
        scaledFor_.reset();
        const Placement at = place(picture_.size(), options.fit, options.gravity, wanted.frameHeight);
        scaled_ = scaled(picture_, at, options.background, cancel);
        scaledFor_ = wanted;
    }
    return scaled_;
}

LogoPicture LogoSource::convert(const ConversionOptions& options, const CancelFlag* cancel) {
    if (options.band && options.band->startingEntry == 0)
        throw std::invalid_argument("the starting entry of a band is 1 to 255");
    if (!options.band && keptAsItIs()) {
        LogoPicture picture = asItIs(picture_);
        picture.startingEntry = storedStartingEntry_;
        return picture;
    }
    const int frameHeight = frameHeightFor(options);
    const std::vector<std::uint8_t> frame =
        framePixels(scaledFor(options, cancel), options.background, frameHeight);
    LogoPicture picture;
    const PaletteChoice choice{options.band ? options.band->startingEntry : 256, options.dither,
                               options.speed};
    quantiseInto(frame, frameHeight, choice, picture, cancel);
    if (options.band) paintBand(*options.band, picture);
    return picture;
}

}  // namespace vantrel::logo
