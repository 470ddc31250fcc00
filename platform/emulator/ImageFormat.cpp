// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/emulator/ImageFormat.h"

#include "platform/core/BackingChain.h"
#include "platform/core/DiskImage.h"
#include "platform/core/Failure.h"

namespace platform::emulator {

namespace {

// A backing file that is missing is left to QEMU, which says so in its own words.
void refuseBackingFromElsewhere(const std::filesystem::path& image, const QString& format,
                                const std::string& userPath) {
    const disk::BackingChain chain = disk::backingChainOf(image, format.toStdString(), userPath);
    if (chain.unreadable) throw Failure(FailureCode::DeviceIo, userPath, *chain.unreadable);
}

// The format that qemu-img finds, or nothing for a raw one (which only the layer may name).
std::optional<QString> probedFormat(const std::filesystem::path& image, const std::string& userPath) {
    const QString format = QString::fromStdString(disk::probedFormatOf(image, userPath));
    if (format.isEmpty() || format == u"raw") return std::nullopt;
    refuseBackingFromElsewhere(image, format, userPath);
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
    default: {  // as the layer opened it, with every backing file below it
        QString format = QString::fromStdString(disk::qemuDriver(volume.kind));
        refuseBackingFromElsewhere(image, format, userPath);
        return format;
    }
    }
}

}  // namespace platform::emulator
