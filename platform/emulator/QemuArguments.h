// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/emulator/MachineOptions.h"

#include <QString>
#include <QStringList>

#include <filesystem>

// The command line of a QEMU that boots a disk image without writing to it: every write of the
// guest goes to a temporary overlay that QEMU drops (snapshot=on); no network, no sound, no
// window of its own; QMP on its standard input and output.
namespace platform::emulator {

struct BootDisk {
    std::filesystem::path image;  // made absolute, so that no "protocol:" prefix applies
    QString format;               // always given: QEMU never guesses a raw image
};

// The arguments after the program's name. The accelerator is resolved already (Kvm or Tcg).
QStringList qemuArguments(const MachineOptions& options, Accelerator accelerator, const BootDisk& disk);

// A value inside a QEMU option list ("a=b,c=d"), where a comma is written twice.
QString optionValue(const QString& value);

}  // namespace platform::emulator
