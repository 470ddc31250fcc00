// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/PictureLoader.h"

#include "platform/bitmap/Bitmap.h"
#include "platform/base/Failure.h"
#include "platform/files/Files.h"

#include <QBuffer>
#include <QImageReader>

namespace platform {

namespace {

// A screen picture is 320 x 400; this leaves room for any photograph while a file that claims
// absurd dimensions is refused before anything is allocated for it.
constexpr int kAllocationLimitMegabytes = 256;

// The limit also keeps the 16.16 fixed-point sample positions of Qt's own stretch (the
// preview's) within int.
bool showableSize(const QSize& size) {
    return size.width() <= platform::bitmap::longestSide && size.height() <= platform::bitmap::longestSide;
}

[[noreturn]] void refuse(const std::string& path, const QString& reason) {
    throw Failure(FailureCode::PathFileAccess, path,
                  "cannot be read as a picture: " + reason.toStdString());
}

}  // namespace

QImage loadImage(const QString& path) {
    const std::string typed = path.toStdString();
    // Read through the layer, so that a picture on a drive that is a disk image loads too; a
    // missing file or a folder fails with its own number.
    files::RawFile file(typed, files::RawFile::Mode::Read);
    QByteArray content(static_cast<qsizetype>(file.size()), Qt::Uninitialized);
    const std::size_t count =
        file.readSomeAt(0, std::span(reinterpret_cast<std::uint8_t*>(content.data()), content.size()));
    content.truncate(static_cast<qsizetype>(count));
    QBuffer buffer(&content);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(kAllocationLimitMegabytes);
    // The size the header claims, before anything is allocated for it.
    if (!showableSize(reader.size()))
        refuse(typed, QStringLiteral("it is larger than 32767 pixels on a side"));
    QImage image;
    if (!reader.read(&image)) refuse(typed, reader.errorString());
    if (image.isNull()) refuse(typed, QStringLiteral("no picture in it"));
    if (!showableSize(image.size()))
        refuse(typed, QStringLiteral("it is larger than 32767 pixels on a side"));
    return image;
}

QPixmap loadPicture(const QString& path) {
    QPixmap picture = QPixmap::fromImage(loadImage(path));
    if (picture.isNull()) refuse(path.toStdString(), QStringLiteral("no picture in it"));
    return picture;
}

}  // namespace platform
