// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/emulator/ImageFormat.h"

#include "platform/image/BackingChain.h"
#include "platform/image/DiskImage.h"
#include "platform/image/VolumeLocator.h"

namespace platform::emulator {

QString qemuFormatOf(const std::filesystem::path& image, const std::string& userPath) {
    const disk::ImageKind kind = disk::kindOf(image, userPath);
    if (disk::throughQemu(kind)) {
        disk::qemuFilesOf(image, kind, userPath);  // refused here as a write would refuse it
        return QString::fromStdString(disk::qemuDriver(kind));
    }
    disk::locateVolume(image, userPath);  // its partition table or FAT volume makes it raw
    return kind == disk::ImageKind::FixedVhd ? QStringLiteral("vpc") : QStringLiteral("raw");
}

}  // namespace platform::emulator
