// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string_view>

// The files of the installation, in the order in which they are handled.
namespace install {

struct InstallationFile {
    std::string_view compressedName;  // on the medium, relative to the working folder
    std::string_view installedName;   // in the destination, appended to the destination text
    std::string_view progressAfter;   // what the progress label shows once its step has run
    bool isProgram;                   // the main program, which must be executable
};

std::span<const InstallationFile> installationFiles();

// The progress label until the first file has been handled.
inline constexpr std::string_view kProgressBeforeFirstFile = "0 % Done";

}  // namespace install
