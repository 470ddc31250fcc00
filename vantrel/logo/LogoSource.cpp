// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/LogoSource.h"

#include "vantrel/logo/reading/PictureFile.h"
#include "vantrel/logo/reading/PictureReading.h"

#include <algorithm>
#include <stdexcept>

namespace vantrel::logo {

namespace {

// Transparent parts need the background, so only an opaque picture is kept.
bool isLogoShaped(const QImage& image) {
    // The limit of 256 colours matters to asItIs, which copies the whole colour table into the
    // palette without a check of its own.
    return image.format() == QImage::Format_Indexed8 && image.width() == logoWidth &&
           image.height() == logoHeight && image.colorCount() <= 256 && !image.hasAlphaChannel();
}

// Call it only where isLogoShaped holds: it relies on one byte a pixel, on the exact logo size and
// on a colour table that fits the palette.
LogoPicture asItIs(const QImage& image) {
    LogoPicture picture;
    const QList<QRgb> table = image.colorTable();
    for (qsizetype i = 0; i < table.size(); ++i) picture.palette[std::size_t(i)] = rgbOf(table[i]);
    // Row by row, because QImage pads its lines to a multiple of four bytes while the logo's rows
    // lie end to end.
    for (int y = 0; y < logoHeight; ++y)
        std::copy_n(image.constScanLine(y), logoWidth,
                    picture.pixels.begin() + std::ptrdiff_t{y} * logoWidth);
    return picture;
}

// With options, the reduction is the one their fit allows. Without them the picture must serve any
// later fit, so the smallest of the three counts: if they allowed 6, 4 and 5, the decoder would be
// told 4.
SpareReduction spareFor(const std::optional<ConversionOptions>& onlyFor) {
    // Copied out, so that the returned function holds no reference to the caller's options.
    const std::optional<Fit> onlyFit = onlyFor ? std::optional(onlyFor->fit) : std::nullopt;
    return [onlyFit](QSize claimed) {
        if (onlyFit) return spareReduction(claimed, *onlyFit, logoHeight);
        double spare = spareReduction(claimed, Fit::Contain, logoHeight);
        for (const Fit fit : {Fit::Cover, Fit::Stretch})
            spare = std::min(spare, spareReduction(claimed, fit, logoHeight));
        return spare;
    };
}

// The picture scaled for one conversion's options while it is decoded; the result counts only
// once the decoder says that the rows it told make the picture read. Without options it watches
// nothing.
class ScalingAsDecoded final : public RowWatcher {
public:
    explicit ScalingAsDecoded(const std::optional<ConversionOptions>& options) : options_(options) {}

    RowWatcher* watcher() { return options_ ? this : nullptr; }

    // Row 0 fixes the placement from the picture's size and starts a new scaling. A decoder that
    // begins again at row 0 thereby discards whatever an earlier attempt had added.
    void rowFilled(const QImage& picture, int y) override {
        if (y == 0) {
            scaled_.reset();
            const Placement at =
                place(picture.size(), options_->fit, options_->gravity, frameHeightFor(*options_));
            scaling_.emplace(picture, at, options_->background);
        }
        if (scaling_) scaling_->add(y);
    }

    // The scaling lets go of the picture's pixels here, before the reader tags the picture: while
    // it shared them, that would copy them.
    void wholePictureRead() override {
        if (!scaling_) return;
        scaled_ = std::move(*scaling_).result();
        scaling_.reset();
    }

    std::optional<ScaledPicture> scaled() && { return std::move(scaled_); }

private:
    // A reference, so the options must outlive this object; in fromBytes they are the caller's
    // argument.
    const std::optional<ConversionOptions>& options_;
    std::optional<RowByRowScaling> scaling_;
    std::optional<ScaledPicture> scaled_;
};

}  // namespace

LogoSource LogoSource::read(const QString& path, const CancelFlag* cancel,
                            const std::optional<ConversionOptions>& onlyFor) {
    stopIfCancelled(cancel);
    const PictureFile file = PictureFile::atDosPath(path.toStdString());
    return fromBytes(file.bytes(), path, cancel, onlyFor);
}

LogoSource LogoSource::readHostFile(const std::filesystem::path& path, const CancelFlag* cancel,
                                    const std::optional<ConversionOptions>& onlyFor) {
    stopIfCancelled(cancel);
    const PictureFile file = PictureFile::atHostPath(path);
    return fromBytes(file.bytes(), QString::fromStdString(path.string()), cancel, onlyFor);
}

LogoSource LogoSource::fromBytes(const QByteArray& bytes, const QString& name, const CancelFlag* cancel,
                                 const std::optional<ConversionOptions>& onlyFor) {
    stopIfCancelled(cancel);
    ScalingAsDecoded scaling(onlyFor);
    LogoSource source(readPicture(bytes, name.toStdString(), spareFor(onlyFor), scaling.watcher()));
    // After construction, since keepScaled asks picture_ whether it has transparency when it makes
    // the key.
    if (onlyFor) source.keepScaled(std::move(scaling).scaled(), *onlyFor);
    // The bytes are kept only for a logo-shaped BMP of exactly the logo file's length, because
    // convert reads the starting entry from a fixed offset in them.
    if (isLogoShaped(source.picture_) && std::uintmax_t(bytes.size()) == logoLength &&
        bytes.startsWith("BM"))
        source.keptFile_.assign(bytes.begin(), bytes.end());
    stopIfCancelled(cancel);
    return source;
}

LogoSource::LogoSource(QImage picture) : picture_(std::move(picture)) {}

bool LogoSource::keptAsItIs() const { return isLogoShaped(picture_); }

// An opaque picture gets the same background in every key, so changing only that colour from red
// to blue finds the keys equal and scales nothing again.
LogoSource::ScaledFor LogoSource::wantedFor(const ConversionOptions& options) const {
    return {options.fit, options.gravity, frameHeightFor(options),
            picture_.hasAlphaChannel() ? options.background : QRgb{}};
}

// Without a scaled picture the key stays unset, and the first scaledFor call does the work.
void LogoSource::keepScaled(std::optional<ScaledPicture> scaled, const ConversionOptions& options) {
    if (!scaled) return;
    scaled_ = std::move(*scaled);
    scaledFor_ = wantedFor(options);
}

const ScaledPicture& LogoSource::scaledFor(const ConversionOptions& options, const CancelFlag* cancel) {
    const ScaledFor wanted = wantedFor(options);
    if (scaledFor_ != wanted) {
        // The key is cleared before the work and set after it: if scaling throws on cancellation,
        // the next call finds no key and scales again.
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
    // A band has to be painted in, so only a conversion without one may return the picture
    // unchanged; fit, background, dithering and speed then have no effect.
    if (!options.band && keptAsItIs()) {
        LogoPicture picture = asItIs(picture_);
        if (!keptFile_.empty()) picture.startingEntry = keptFile_[startingEntryOffset];
        picture.keptFile = keptFile_;
        return picture;
    }
    const int frameHeight = frameHeightFor(options);
    // The background goes in here on every call, even when the scaled picture is reused, which is
    // why wantedFor may leave it out for opaque pictures.
    const std::vector<std::uint8_t> frame =
        framePixels(scaledFor(options, cancel), options.background, frameHeight);
    LogoPicture picture;
    // Without a band the value is 256, one past the last index of a 256-colour palette.
    const PaletteChoice choice{options.band ? options.band->startingEntry : 256, options.dither,
                               options.speed};
    quantiseInto(frame, frameHeight, choice, picture, cancel);
    // Painted last, over the pixels and palette that quantiseInto has just filled.
    if (options.band) paintBand(*options.band, picture);
    return picture;
}

}  // namespace vantrel::logo
