// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/ProgramIdentity.h"

// Who the installer says it is.
namespace install::identity {

inline constexpr platform::VersionResource kVersionResource{
    .title = "Zephalon Setup",  // the caption of its message boxes
    .numericVersion = "1.00",
    .companyName = "Zephalon Software",
    .productName = "Zephalon Installer",
    .fileVersion = "1.00",
    .productVersion = "1.00",
    .fileDescription = nullptr,
    .internalName = "Install",
    .originalFilename = "Install.exe",
};

}  // namespace install::identity
