// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The three screens Windows 95 shows, each read from a fixed file: a slot's state is that file.
// Paths are built by appending the file name to the directory setting as it stands, so a setting
// without its trailing backslash runs together with the name ("c:\windows" gives
// "c:\windowslogow.sys"). Every file operation throws platform::Failure.
namespace vantrel::screens {

enum class Slot { Startup, Shutdown, TurnOff };

// The order in which a full restore takes them.
inline constexpr std::array<Slot, 3> allSlots{Slot::Startup, Slot::Shutdown, Slot::TurnOff};

// The two directory settings, read from the main window at the moment of each operation.
struct Directories {
    std::string windows;
    std::string program;
};

// Where Change copies the selected picture to.
std::string changeTarget(Slot slot, std::string_view windowsDirectory);
// The file a restore replaces and a view shows.
std::string installedFile(Slot slot, std::string_view windowsDirectory);
// The standard picture kept in the program directory; the startup slot has none, its standard
// state is the absence of its file.
std::optional<std::string> referenceCopy(Slot slot, std::string_view programDirectory);

// Copies the selected file over the slot's file in one step: a failed copy leaves it whole.
void change(Slot slot, std::string_view selectedPath, std::string_view windowsDirectory);

// Whether the startup slot is in its standard state: drive C: is there and holds no startup file.
// A drive C: that is not there says nothing of the slot: Failure 76, as for every other operation.
bool startupIsDefault();

enum class RestoreResult { Restored, AlreadyDefault };

// Deletes the startup file, or copies the reference copy over the slot's file in one step.
// AlreadyDefault only when drive C: is there without a startup file; a file that is there and
// cannot be deleted, or no drive C:, is a failure.
RestoreResult restore(Slot slot, const Directories& directories);

}  // namespace vantrel::screens
