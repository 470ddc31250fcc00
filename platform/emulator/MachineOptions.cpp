// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/emulator/MachineOptions.h"

#include "platform/base/Posix.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform::emulator {

Accelerator resolvedAccelerator(Accelerator requested) {
    if (requested != Accelerator::Automatic) return requested;
    // Opening for reading and writing tests this user's real access: a missing device and a
    // forbidden one both give Tcg.
    const FileDescriptor kvm(::open("/dev/kvm", O_RDWR | O_CLOEXEC));
    return kvm.valid() ? Accelerator::Kvm : Accelerator::Tcg;
}

}  // namespace platform::emulator
