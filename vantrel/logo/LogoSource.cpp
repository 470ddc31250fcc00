// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/LogoSource.h"

#include "vantrel/logo/PictureReading.h"

#include "platform/core/Files.h"

#include <algorithm>
#include <stdexcept>

namespace vantrel::logo {

namespace {

// A file that passes the logo length test and is a BMP, as it is.
std::vector<std::uint8_t> logoFileAt(const std::string& typed) {
    if (!passesLogoLengthTest(typed)) return {};
    std::vector<std::uint8_t> bytes(logoLength);
    platform::files::RawFile(typed, platform::files::RawFile::Mode::Read).readAt(0, bytes);
    if (bytes[0] != 'B' || bytes[1] != 'M') return {};
    return bytes;
}

// Transparent parts need the background, so only an opaque picture is kept.
bool isLogoShaped(const QImage& image) {
    return image.format() == QImage::Format_Indexed8 && image.width() == logoWidth &&
           image.height() == logoHeight && image.colorCount() <= 256 && !image.hasAlphaChannel();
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
    if (isLogoShaped(source.picture_)) source.keptFile_ = logoFileAt(typed);
    stopIfCancelled(cancel);
    return source;
}

LogoSource LogoSource::fromBytes(const QByteArray& bytes, const QString& name, const CancelFlag* cancel,
                                 std::optional<Fit> onlyFit) {
    stopIfCancelled(cancel);
    LogoSource source(readPicture(bytes, name.toStdString(), spareFor(onlyFit)));
    if (isLogoShaped(source.picture_) && std::uintmax_t(bytes.size()) == logoLength &&
        bytes.startsWith("BM"))
        source.keptFile_.assign(bytes.begin(), bytes.end());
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
        if (!keptFile_.empty()) picture.startingEntry = keptFile_[startingEntryOffset];
        picture.keptFile = keptFile_;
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
