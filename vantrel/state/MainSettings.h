// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main program's names in the per-user store: its application, under which every window of
// it keeps a section, and the main window's section and keys.
namespace vantrel::state::settings {

inline constexpr const char* kApplication = "Zephalon Software";
inline constexpr const char* kSection = "Vantrel 3 by Kestrand";
inline constexpr const char* kWindowsDirectory = "osdir";
inline constexpr const char* kProgramDirectoryRead = "VantrelDir";
inline constexpr const char* kProgramDirectoryWritten = "Vantreldir";
inline constexpr const char* kFirstRun = "first";

// The initial texts of the configuration window's fields and of the main window's flag label.
inline constexpr const char* kDefaultWindowsDirectory = "c:\\windows\\";
inline constexpr const char* kDefaultProgramDirectory = "c:\\vantrel\\";
inline constexpr const char* kDefaultFirstRun = "true";

}  // namespace vantrel::state::settings
