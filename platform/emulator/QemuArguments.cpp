// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/emulator/QemuArguments.h"

#include "platform/base/QemuOptions.h"

namespace platform::emulator {

QString optionValue(const QString& value) {
    return QString::fromStdString(qemuOptionValue(value.toStdString()));
}

namespace {

QString driveOption(const BootDisk& disk) {
    const QString file = QString::fromStdString(std::filesystem::absolute(disk.image).string());
    // Our QEMU takes no lock: a machine that runs on the image keeps running, and Vantrel's
    // own writes are not refused while a preview only reads.
    return QStringLiteral("file=%1,format=%2,if=ide,index=0,media=disk,snapshot=on,file.locking=off")
        .arg(optionValue(file), optionValue(disk.format));
}

}  // namespace

QStringList qemuArguments(const MachineOptions& options, Accelerator accelerator, const BootDisk& disk) {
    return {
        QStringLiteral("-nodefaults"),
        QStringLiteral("-no-user-config"),
        QStringLiteral("-M"),
        options.machine,
        QStringLiteral("-accel"),
        accelerator == Accelerator::Kvm ? QStringLiteral("kvm") : QStringLiteral("tcg"),
        QStringLiteral("-cpu"),
        options.cpu,
        QStringLiteral("-m"),
        QString::number(options.memoryMiB),
        QStringLiteral("-vga"),
        options.vga,
        QStringLiteral("-display"),
        QStringLiteral("none"),
        QStringLiteral("-nic"),
        QStringLiteral("none"),
        // The first audio back end is every sound device's (the PC speaker's too): silence.
        QStringLiteral("-audiodev"),
        QStringLiteral("none,id=nosound"),
        QStringLiteral("-drive"),
        driveOption(disk),
        QStringLiteral("-chardev"),
        QStringLiteral("stdio,id=qmp,signal=off"),
        QStringLiteral("-mon"),
        QStringLiteral("chardev=qmp,mode=control"),
    };
}

}  // namespace platform::emulator
