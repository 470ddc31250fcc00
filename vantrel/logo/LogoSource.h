// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vantrel/logo/Cancellation.h"
#include "vantrel/logo/LogoConversion.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace vantrel::logo {

// A picture decoded once, for as many conversions as its options change: the scaled picture of
// the last placement is kept, so that a new background, dithering, band colour, starting entry
// or speed only makes the palette again.
//
// Not for two threads at once; it may move between threads. Every step may run off the GUI
// thread. The flag, set from any thread, is checked between rows and steps: the call then throws
// ConversionCancelled.
class LogoSource {
public:
    // Decoded as finely as any conversion needs; or, for conversions with `onlyFor`'s fit, only
    // as finely as that fit needs, and scaled for those options while it is decoded where the
    // decoder allows. Throws the numbered platform::Failure naming the path, or
    // ConversionCancelled.
    static LogoSource read(const QString& path, const CancelFlag* cancel = nullptr,
                           const std::optional<ConversionOptions>& onlyFor = std::nullopt);
    // The same for a host path taken exactly as given (no drive letters, "\" is no separator, case
    // counts); failures name it so.
    static LogoSource readHostFile(const std::filesystem::path& path, const CancelFlag* cancel = nullptr,
                                   const std::optional<ConversionOptions>& onlyFor = std::nullopt);
    // The same for a picture's bytes (standard input); `name` stands for its path in failures.
    static LogoSource fromBytes(const QByteArray& bytes, const QString& name,
                                const CancelFlag* cancel = nullptr,
                                const std::optional<ConversionOptions>& onlyFor = std::nullopt);
    explicit LogoSource(QImage picture);

    LogoPicture convert(const ConversionOptions& options, const CancelFlag* cancel = nullptr);

    QSize decodedSize() const { return picture_.size(); }

private:
    // What the scaled picture depends on; the background only where the picture is transparent.
    struct ScaledFor {
        Fit fit;
        Gravity gravity;
        int frameHeight;
        QRgb background;
        bool operator==(const ScaledFor&) const = default;
    };

    bool keptAsItIs() const;
    ScaledFor wantedFor(const ConversionOptions& options) const;
    const ScaledPicture& scaledFor(const ConversionOptions& options, const CancelFlag* cancel);
    void keepScaled(std::optional<ScaledPicture> scaled, const ConversionOptions& options);

    QImage picture_;
    std::vector<std::uint8_t> keptFile_;  // of a logo file read as it is
    std::optional<ScaledFor> scaledFor_;
    ScaledPicture scaled_{};
};

}  // namespace vantrel::logo
