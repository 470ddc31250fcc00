// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/XdgFolders.h"

#include "platform/base/Failure.h"

#include <cstdlib>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Finds the user's data and configuration folders from the environment, read afresh on each call;
// both share one lookup that tries the XDG variable before HOME.
fs::path xdgFolder(const char* variable, const fs::path& fallbackBelowHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;
    const char* home = std::getenv("HOME");
    // Reached only without an absolute variable, so a missing HOME does no harm when one is set.
    if (!home || home[0] == '\0') throw Failure(FailureCode::PathNotFound, "$HOME", "HOME is not set");
    return fs::path(home) / fallbackBelowHome;
}

}  // namespace

fs::path dataHome() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }
fs::path configHome() { return xdgFolder("XDG_CONFIG_HOME", ".config"); }

}  // namespace platform
