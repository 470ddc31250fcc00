// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/reading/PictureReading.h"

#include "vantrel/logo/reading/JpegCompleteness.h"
#include "vantrel/logo/reading/PictureFile.h"
#include "vantrel/logo/reading/PictureFormats.h"
#include "vantrel/logo/reading/PictureRefusal.h"
#include "vantrel/logo/reading/PngChunks.h"
#include "vantrel/logo/reading/PngDecoding.h"
#include "vantrel/logo/reading/ReducedPngReading.h"
#include "vantrel/logo/reading/SvgRendering.h"
#include "vantrel/logo/reading/WebpDecoding.h"

#include "platform/bitmap/Bitmap.h"
#include "platform/base/ByteOrder.h"
#include "platform/base/Failure.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>

#include <climits>
#include <cstdlib>
#include <optional>

namespace vantrel::logo {

namespace {

using platform::Failure;
using platform::FailureCode;

// The limit also bounds what the resampler holds for a long, thin picture, whose every row is
// kept at the screen's width.
bool withinLongestSide(const QSize& size) {
    return size.width() <= platform::bitmap::longestSide && size.height() <= platform::bitmap::longestSide;
}

[[noreturn]] void refuse(const std::string& path, const QString& reason) {
    throw UnreadablePicture(FailureCode::PathFileAccess, path, reason.toStdString());
}

[[noreturn]] void refuseFormat(const std::string& path) {
    throw UnreadablePicture(FailureCode::InvalidPicture, path,
                            "it is not in a format that is read here; those are " +
                                formatNamesRead().join(QStringLiteral(", ")).toStdString());
}

// JPEG decodes at 1/2, 1/4 or 1/8 of its size for a fraction of the work; asking for exactly
// such a size keeps Qt from scaling it again afterwards.
void reduceJpegDecoding(QImageReader& reader, QSize claimed, const SpareReduction& spare) {
    if (reader.format() != "jpeg" || (reader.transformation() & QImageIOHandler::TransformationRotate90))
        return;
    const double factor = spare(claimed);
    int denominator = 8;
    while (denominator > 1 && denominator > factor) denominator /= 2;
    if (denominator == 1) return;
    reader.setScaledSize(QSize((claimed.width() + denominator - 1) / denominator,
                               (claimed.height() + denominator - 1) / denominator));
}

// The formats known by their first bytes. Naming the format spares Qt from loading and asking
// every image plugin, which costs more than decoding a small picture; any other file is left to
// Qt's detection from its content.
QByteArray formatBySignature(const QByteArray& bytes) {
    struct Signature {
        QByteArrayView bytes;
        const char* format;
    };
    static constexpr Signature signatures[] = {
        {"\x89PNG\r\n\x1a\n", "png"}, {"\xff\xd8\xff", "jpeg"}, {"BM", "bmp"}, {"GIF8", "gif"}};
    for (const Signature& signature : signatures)
        if (bytes.startsWith(signature.bytes)) return signature.format;
    return {};
}

std::span<const std::uint8_t> bytesOf(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
}

// Qt's BMP and GIF readers do not say the size they will decode at: their headers do (a GIF at
// the size of its logical screen).
QSize sizeInHeader(const QByteArray& bytes, const QByteArray& format) {
    if (format == "bmp" && bytes.size() >= 26) {
        const auto height = std::int32_t(platform::le32(bytesOf(bytes), 22));
        return QSize(std::int32_t(platform::le32(bytesOf(bytes), 18)),
                     height == INT32_MIN ? -1 : std::abs(height));
    }
    if (format == "gif" && bytes.size() >= 10)
        return QSize(platform::le16(bytesOf(bytes), 6), platform::le16(bytesOf(bytes), 8));
    return {};
}

std::int64_t bytesToDecode(QSize size, QImage::Format format) {
    const int bits = format == QImage::Format_Invalid
                         ? 32
                         : std::max(32, int(QImage::toPixelFormat(format).bitsPerPixel()));
    return std::int64_t{size.width()} * size.height() * (bits / 8);
}

// Qt counts its allocation limit in whole MiB, and takes 0 for none.
int budgetMegabytes(const ReadingLimits& limits) {
    return int(std::max<std::int64_t>(1, limits.budgetBytes >> 20));
}

void refuseBeyondBudget(const std::string& typed, QSize size, QImage::Format format,
                        const ReadingLimits& limits) {
    if (!withinLongestSide(size))
        refuse(typed, QStringLiteral("it is larger than 32767 pixels on a side"));
    if (bytesToDecode(size, format) > limits.budgetBytes)
        refuse(typed, QStringLiteral("it is %1 x %2 pixels, more than can be read within %3 MiB")
                          .arg(size.width())
                          .arg(size.height())
                          .arg(budgetMegabytes(limits)));
}

QImage readByQt(const QByteArray& bytes, const QByteArray& format, const std::string& typed,
                const SpareReduction& spare, const ReadingLimits& limits) {
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
    if (!format.isEmpty()) {
        reader.setFormat(format);
        reader.setAutoDetectImageFormat(false);
    } else {
        reader.setDecideFormatFromContent(true);
    }
    reader.setAutoTransform(true);
    reader.setAllocationLimit(budgetMegabytes(limits));
    const QSize claimed = reader.size().isValid() ? reader.size() : sizeInHeader(bytes, format);
    if (claimed.isValid()) {
        reduceJpegDecoding(reader, claimed, spare);
        refuseBeyondBudget(typed, reader.scaledSize().isValid() ? reader.scaledSize() : claimed,
                           reader.imageFormat(), limits);
    }
    QImage image;
    if (!reader.read(&image)) {
        if (reader.error() == QImageReader::UnsupportedFormatError) refuseFormat(typed);
        refuse(typed, reader.errorString());
    }
    if (image.isNull()) refuse(typed, QStringLiteral("no picture in it"));
    if (!withinLongestSide(image.size()))
        refuse(typed, QStringLiteral("it is larger than 32767 pixels on a side"));
    return image;
}

// As Qt's image viewer shows it: a picture with a colour profile is converted to sRGB.
QImage inSrgb(QImage image) {
    if (!shownAsSrgb(image.colorSpace())) image.convertToColorSpace(QColorSpace::SRgb);
    return image;
}

std::optional<QImage> reducedPngOrRefuse(const QByteArray& bytes, const std::string& typed,
                                         const SpareReduction& spare, const ReadingLimits& limits) {
    try {
        return reducedPng(bytes, spare, limits);
    } catch (const DamagedPng& damage) {
        refuse(typed, QStringLiteral("the PNG is damaged (%1)").arg(QString::fromUtf8(damage.what())));
    }
}

// Every decoder takes the PNG's colours as its chunks say, whatever the decoder itself would.
QImage decodedPng(const QByteArray& bytes, const std::string& typed, const SpareReduction& spare,
                  RowWatcher* watcher, const ReadingLimits& limits) {
    // libpng takes a chunk's length as it stands and then allocates for it: a 300-byte file that
    // claims a 1.6 GB text chunk cost Qt's reader 1.6 GB.
    const std::optional<PngChunks> chunks = walkPngChunks(bytes);
    if (!chunks) refuse(typed, QStringLiteral("the file ends before its chunks do"));
    const QColorSpace colours = colourSpaceOf(*chunks);
    QImage picture;
    if (std::optional<QImage> reduced = reducedPngOrRefuse(bytes, typed, spare, limits)) {
        picture = std::move(*reduced);
    } else if (std::optional<QImage> fast = decodedTruecolourPng(bytes, limits.budgetBytes, watcher)) {
        if (watcher) watcher->wholePictureRead();  // in sRGB as it stands: inSrgb keeps it
        picture = std::move(*fast);
    } else {
        picture = readByQt(bytes, "png", typed, spare, limits);
    }
    picture.setColorSpace(colours);
    return picture;
}

QImage renderedSvgOrRefuse(const QByteArray& bytes, const std::string& typed, const SpareReduction& spare,
                           const ReadingLimits& limits) {
    try {
        const SvgDrawing drawing(bytes);
        const QSize size = drawing.renderingSize(spare);
        refuseBeyondBudget(typed, size, QImage::Format_ARGB32, limits);
        return drawing.rendered(size);
    } catch (const DamagedSvg& damage) {
        refuse(typed,
               QStringLiteral("the SVG drawing is damaged (%1)").arg(QString::fromUtf8(damage.what())));
    }
}

QImage decoded(const QByteArray& bytes, const std::string& typed, const SpareReduction& spare,
               RowWatcher* watcher, const ReadingLimits& limits) {
    if (bytes.isEmpty()) refuse(typed, QStringLiteral("the file is empty"));
    const QByteArray format = formatBySignature(bytes);
    if (format == "png") return decodedPng(bytes, typed, spare, watcher, limits);
    if (format == "jpeg" && !jpegReachesItsEnd(bytes)) {
        refuse(typed, QStringLiteral("the file ends before its picture does"));
    } else if (format.isEmpty() && looksLikeWebp(bytes)) {
        if (std::optional<QImage> reduced = decodedReducedWebp(bytes, spare, limits.budgetBytes))
            return *reduced;
    } else if (format.isEmpty() && looksLikeSvg(bytes)) {
        return renderedSvgOrRefuse(bytes, typed, spare, limits);
    }
    return readByQt(bytes, format, typed, spare, limits);
}

}  // namespace

// Qt names the primaries of a chromaticities chunk or a profile "custom" even when they are sRGB's,
// which only its comparison finds.
bool shownAsSrgb(const QColorSpace& space) {
    if (!space.isValid() || space == QColorSpace(QColorSpace::SRgb)) return true;
    return space.transferFunction() == QColorSpace::TransferFunction::Gamma &&
           std::abs(space.gamma() - 2.2f) < 0.01f &&
           space == QColorSpace(QColorSpace::Primaries::SRgb, space.gamma());
}

QImage readPicture(const QByteArray& bytes, const std::string& name, const SpareReduction& spare,
                   RowWatcher* watcher, const ReadingLimits& limits) {
    return inSrgb(decoded(bytes, name, spare, watcher, limits));
}

QImage readPicture(const std::string& typed, const SpareReduction& spare, RowWatcher* watcher,
                   const ReadingLimits& limits) {
    const PictureFile file = PictureFile::atDosPath(typed);
    return readPicture(file.bytes(), typed, spare, watcher, limits);
}

// Only what is shown is held. Sampled at twice the size shown, then filtered: about as fast as a
// stretch at each paint, without its aliasing.
QImage readPictureToShow(const std::string& typedPath, QSize pixels) {
    pixels = pixels.expandedTo({1, 1});
    const SpareReduction spare = [pixels](QSize claimed) {
        const double across = double(claimed.width()) / pixels.width();
        const double down = double(claimed.height()) / pixels.height();
        return std::max(1.0, std::min(across, down));
    };
    QImage picture = readPicture(typedPath, spare);
    if (picture.width() <= pixels.width() && picture.height() <= pixels.height()) return picture;
    return picture.scaled(pixels * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace vantrel::logo
