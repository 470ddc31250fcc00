#include "platform/forms/PictureLoader.h"

#include "platform/core/DosPath.h"
#include "platform/core/Failure.h"
#include "platform/core/Files.h"

#include <QFile>
#include <QImageReader>

namespace platform {

namespace {

// A screen picture is 320 x 400; this leaves room for any photograph while a file that claims
// absurd dimensions is refused before anything is allocated for it.
constexpr int kAllocationLimitMegabytes = 256;

[[noreturn]] void refuse(const std::string& path, const QString& reason) {
    throw Failure(FailureCode::PathFileAccess, path,
                  "cannot be read as a picture: " + reason.toStdString());
}

}  // namespace

QImage loadImage(const QString& path) {
    const std::string typed = path.toStdString();
    files::length(typed);  // a missing file or a folder fails here with its own number
    QFile file(QString::fromStdString(resolveDosPath(typed).string()));
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(file.error() == QFileDevice::PermissionsError ? FailureCode::PermissionDenied
                                                                    : FailureCode::PathFileAccess,
                      typed, file.errorString().toStdString());
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(kAllocationLimitMegabytes);
    QImage image;
    if (!reader.read(&image)) refuse(typed, reader.errorString());
    if (image.isNull()) refuse(typed, QStringLiteral("no picture in it"));
    return image;
}

QPixmap loadPicture(const QString& path) {
    QPixmap picture = QPixmap::fromImage(loadImage(path));
    if (picture.isNull()) refuse(path.toStdString(), QStringLiteral("no picture in it"));
    return picture;
}

}  // namespace platform
