#include "platform/emulator/ImageFormat.h"

#include "platform/core/ChildProgram.h"
#include "platform/core/DiskImage.h"
#include "platform/core/Failure.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace platform::emulator {

namespace {

constexpr int kDeepestChain = 16;  // backing files below the image; deeper is no disk of a PC

// What qemu-img says of one image, without opening its backing file.
QJsonObject imageInfo(const std::filesystem::path& image, const std::string& userPath) {
    ChildRequest request;
    request.arguments = {"qemu-img", "info", "--output=json", std::filesystem::absolute(image).string()};
    request.environment = {"LC_ALL=C.UTF-8"};
    ChildResult result;
    try {
        result = runChild(request);
    } catch (const Failure& failure) {
        if (failure.code() != FailureCode::FileNotFound) throw;
        throw Failure(FailureCode::FileNotFound, "qemu-img",
                      "not installed: install the package qemu-utils, then try again");
    }
    if (result.timedOut) throw Failure(FailureCode::DeviceIo, userPath, timeLimitText(request));
    if (!result.succeeded())
        throw Failure(FailureCode::DeviceIo, userPath,
                      QString::fromStdString(result.errors).trimmed().toStdString());
    const QByteArray json(reinterpret_cast<const char*>(result.output.data()),
                          static_cast<qsizetype>(result.output.size()));
    return QJsonDocument::fromJson(json).object();
}

// QEMU opens the whole chain of backing files, and takes a name such as nbd://host/disk or
// json:{...} for a connection: the guest's disk must come from this machine's files alone. A
// backing file that is missing is left to QEMU, which says so in its own words.
void refuseBackingFromElsewhere(QJsonObject level, const std::string& userPath) {
    for (int depth = 0; depth < kDeepestChain; ++depth) {
        const QString backing = level.value(u"full-backing-filename").toString();
        if (backing.isEmpty()) return;
        if (!backing.startsWith(u'/'))
            throw Failure(FailureCode::DeviceIo, userPath,
                          "the disk image names " + backing.toStdString() +
                              " as its backing file, which is no file of this machine: the preview boots "
                              "this machine's "
                              "files only");
        if (!QFileInfo(backing).isFile()) return;
        level = imageInfo(backing.toStdString(), userPath);
    }
    throw Failure(FailureCode::DeviceIo, userPath,
                  "the disk image has more than " + std::to_string(kDeepestChain) + " backing files");
}

// The format that qemu-img finds, or nothing for a raw one (which only the layer may name).
std::optional<QString> probedFormat(const std::filesystem::path& image, const std::string& userPath) {
    const QJsonObject info = imageInfo(image, userPath);
    const QString format = info.value(u"format").toString();
    if (format.isEmpty() || format == u"raw") return std::nullopt;
    refuseBackingFromElsewhere(info, userPath);
    return format;
}

}  // namespace

QString qemuFormatOf(const std::filesystem::path& image, const std::string& userPath) {
    disk::VolumeLocation volume;
    try {
        volume = disk::locateVolume(image, userPath);
    } catch (const Failure&) {
        if (std::optional<QString> format = probedFormat(image, userPath)) return *format;
        throw;
    }
    switch (volume.kind) {
    case disk::ImageKind::Raw:
    case disk::ImageKind::Device: return QStringLiteral("raw");
    case disk::ImageKind::FixedVhd: return QStringLiteral("vpc");
    default:  // as the layer opened it, with every backing file below it
        refuseBackingFromElsewhere(imageInfo(image, userPath), userPath);
        return QString::fromStdString(disk::qemuDriver(volume.kind));
    }
}

}  // namespace platform::emulator
