// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/emulator/MachineOptions.h"

#include <stdexcept>

// The machine that Boot Preview starts, as the settings store holds it: section "Boot Preview"
// of the main program, keys Machine, CPU, Memory (MiB), VGA and Accelerator (auto, kvm or tcg).
// An absent key keeps the machine Windows 95 likes.
namespace vantrel::preview {

inline constexpr const char* kSection = "Boot Preview";

// Thrown for a value that is no QEMU name (or no size in MiB), with the message for the user:
// a value never adds options of its own to QEMU's command line.
class SettingRefused : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

platform::emulator::MachineOptions readMachineOptions();

}  // namespace vantrel::preview
