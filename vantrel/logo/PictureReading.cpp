#include "vantrel/logo/PictureReading.h"

#include "vantrel/logo/PngDecoding.h"

#include "platform/bitmap/Bitmap.h"
#include "platform/core/DosPath.h"
#include "platform/core/Failure.h"
#include "platform/core/Files.h"

#include <QFile>
#include <QImageReader>

#include <cstdint>
#include <optional>

namespace vantrel::logo {

namespace {

using platform::Failure;
using platform::FailureCode;

// Enough for any photograph; a file claiming more is refused before anything is allocated.
constexpr int allocationLimitMegabytes = 512;
constexpr std::int64_t largestClaimedPixels = std::int64_t{1} << 30;

// The limit also bounds what the resampler holds for a long, thin picture, whose every row is
// kept at the screen's width.
bool withinLongestSide(const QSize& size) {
    return size.width() <= platform::bitmap::longestSide && size.height() <= platform::bitmap::longestSide;
}

[[noreturn]] void refuse(const std::string& path, const QString& reason) {
    throw Failure(FailureCode::PathFileAccess, path,
                  "cannot be read as a picture: " + reason.toStdString());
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
QByteArray formatBySignature(QIODevice& file) {
    struct Signature {
        QByteArrayView bytes;
        const char* format;
    };
    static constexpr Signature signatures[] = {
        {"\x89PNG\r\n\x1a\n", "png"}, {"\xff\xd8\xff", "jpeg"}, {"BM", "bmp"}, {"GIF8", "gif"}};
    const QByteArray start = file.peek(8);
    for (const Signature& signature : signatures)
        if (start.startsWith(signature.bytes)) return signature.format;
    return {};
}

// Mapped where the file system allows, which spares copying it.
QByteArray wholeOf(QFile& file) {
    if (const uchar* mapped = file.map(0, file.size()))
        return QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), file.size());
    return file.readAll();
}

QImage readByQt(QFile& file, const QByteArray& format, const std::string& typed,
                const SpareReduction& spare) {
    QImageReader reader(&file);
    if (!format.isEmpty()) {
        reader.setFormat(format);
        reader.setAutoDetectImageFormat(false);
    } else {
        reader.setDecideFormatFromContent(true);
    }
    reader.setAutoTransform(true);
    reader.setAllocationLimit(allocationLimitMegabytes);
    const QSize claimed = reader.size();
    if (claimed.isValid()) {
        if (std::int64_t{claimed.width()} * claimed.height() > largestClaimedPixels)
            refuse(typed,
                   QStringLiteral("it claims %1 x %2 pixels").arg(claimed.width()).arg(claimed.height()));
        if (!withinLongestSide(claimed))
            refuse(typed, QStringLiteral("it is larger than 32767 pixels on a side"));
        reduceJpegDecoding(reader, claimed, spare);
    }
    QImage image;
    if (!reader.read(&image)) refuse(typed, reader.errorString());
    if (image.isNull()) refuse(typed, QStringLiteral("no picture in it"));
    if (!withinLongestSide(image.size()))
        refuse(typed, QStringLiteral("it is larger than 32767 pixels on a side"));
    return image;
}

}  // namespace

QImage readPicture(const std::string& typed, const SpareReduction& spare) {
    platform::files::length(typed);  // a missing file or a folder fails here with its own number
    QFile file(QString::fromStdString(platform::resolveDosPath(typed).string()));
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(file.error() == QFileDevice::PermissionsError ? FailureCode::PermissionDenied
                                                                    : FailureCode::PathFileAccess,
                      typed, file.errorString().toStdString());
    const QByteArray format = formatBySignature(file);
    if (format == "png") {
        if (std::optional<QImage> decoded =
                decodedTruecolourPng(wholeOf(file), std::int64_t{allocationLimitMegabytes} << 20))
            return *decoded;
        file.seek(0);
    }
    return readByQt(file, format, typed, spare);
}

}  // namespace vantrel::logo
