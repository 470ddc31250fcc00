// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

// The user's folders of the XDG base directories. An unset, empty or relative variable counts as
// unset; without $HOME there is none (Failure 76).
namespace platform {

std::filesystem::path dataHome();    // $XDG_DATA_HOME, else $HOME/.local/share
std::filesystem::path configHome();  // $XDG_CONFIG_HOME, else $HOME/.config

}  // namespace platform
