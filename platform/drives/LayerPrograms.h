// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string_view>

// The layer's own programs (the help viewer) stand in for programs that come with Windows 95.
// A program finds them beside itself, or where the installer put them for the user:
// $XDG_DATA_HOME/vantrel/bin, which outlives the installation medium.
namespace platform {

std::filesystem::path userProgramFolder();

// Beside the running program when it is there, else in the user's program folder.
std::filesystem::path layerProgram(std::string_view name);

// Copies the program from beside the running one into the user's program folder (replacing an
// older copy) and returns where it now is. Throws Failure when it cannot.
std::filesystem::path installLayerProgram(std::string_view name);

}  // namespace platform
