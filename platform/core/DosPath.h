#pragma once

#include <filesystem>
#include <string_view>

// DOS paths ("c:\logo.sys", "c:\windows\") on a Linux host. A drive letter maps to a host folder
// through $XDG_DATA_HOME/vantrel/dosdevices/<letter>: (a symlink, as Wine does it); without one,
// c: is $XDG_DATA_HOME/vantrel/drive_c and z: is "/". "\" and "/" both separate. Every existing
// component is matched without regard to case, as on FAT; host paths ("/home/...") pass through,
// and a path without a drive is relative to the current folder.
namespace platform {

std::filesystem::path dataHome();    // $XDG_DATA_HOME, else $HOME/.local/share
std::filesystem::path configHome();  // $XDG_CONFIG_HOME, else $HOME/.config

// The host folder that a drive letter (either case) stands for; Failure 76 for a drive without one.
std::filesystem::path driveFolder(char letter);

// Throws Failure 52 (bad file name) for an empty path or a drive that is not a letter, and
// Failure 76 (path not found) for a drive without a folder.
std::filesystem::path resolveDosPath(std::string_view dosPath);

}  // namespace platform
