// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/ProgramIdentity.h"
#include "vantrel/resources/Version.h"

// Who the main program says it is.
namespace vantrel::identity {

inline constexpr platform::VersionResource kVersionResource{
    .title = "Zephalon Vantrel 32",
    .numericVersion = version::kNumeric,
    .companyName = "Zephalon Software",
    .productName = "Vantrel 32",
    .fileVersion = "3.01.0032",
    .productVersion = "3.01.0032",
    .fileDescription = "Main Vantrel Executable",
    .internalName = "vantrel",
    .originalFilename = "vantrel.exe",
};

// The package's menu entry (its desktop file, without .desktop), by which a Wayland compositor
// shows the program's icon and groups its windows.
inline constexpr const char* kDesktopFileName = "example.zephalon.Vantrel32";

// The splash window's version label, also shown by the about window.
inline constexpr const char* kVersionText = "3.1.32 build 123";

}  // namespace vantrel::identity
