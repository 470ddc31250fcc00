#include "platform/emulator/ImageFormat.h"

#include "platform/core/ChildProgram.h"
#include "platform/core/DiskImage.h"
#include "platform/core/Failure.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace platform::emulator {

namespace {

// The format that qemu-img finds, or nothing for a raw one (which only the layer may name).
std::optional<QString> probedFormat(const std::filesystem::path& image, const std::string& userPath) {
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
    const QString format = QJsonDocument::fromJson(json).object().value(u"format").toString();
    if (format.isEmpty() || format == u"raw") return std::nullopt;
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
    default: return QString::fromStdString(disk::qemuDriver(volume.kind));  // as the layer opened it
    }
}

}  // namespace platform::emulator
