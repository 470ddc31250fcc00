// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/emulator/MachineOptions.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform::emulator {

// Settles Automatic by opening /dev/kvm for reading and writing, then closing it at once; an
// explicit Kvm or Tcg comes back unchecked.
Accelerator resolvedAccelerator(Accelerator requested) {
    if (requested != Accelerator::Automatic) return requested;
    const int kvm = ::open("/dev/kvm", O_RDWR | O_CLOEXEC);
    if (kvm < 0) return Accelerator::Tcg;
    ::close(kvm);
    return Accelerator::Kvm;
}

}  // namespace platform::emulator
