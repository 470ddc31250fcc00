// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/ImageMessages.h"

namespace platform::disk {

// Joins fixed advice around the path just as the caller passed it, so that a caller adds only the
// failure code and the user's path to make a Failure.
std::string mountedMessage(const std::filesystem::path& device) {
    return "The disk " + device.string() +
           " has a partition mounted on this computer. Unmount it (eject it in the file manager), "
           "then try again.";
}

std::string inUseMessage(const std::filesystem::path& image) {
    return "The disk image " + image.string() +
           " is in use by another program. Shut down the machine that uses it, then try again.";
}

}  // namespace platform::disk
