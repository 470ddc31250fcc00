// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The emulated PC that boots a disk image: a machine Windows 95 likes by default (an i440FX PC,
// a Pentium, 64 MiB and a standard VGA card), each part named as QEMU names it.
namespace platform::emulator {

enum class Accelerator { Automatic, Kvm, Tcg };

struct MachineOptions {
    QString machine = QStringLiteral("pc");
    QString cpu = QStringLiteral("pentium");
    int memoryMiB = 64;
    QString vga = QStringLiteral("std");
    Accelerator accelerator = Accelerator::Automatic;
};

// Automatic is KVM when this user may open /dev/kvm, else QEMU's own emulation (TCG).
Accelerator resolvedAccelerator(Accelerator requested);

}  // namespace platform::emulator
