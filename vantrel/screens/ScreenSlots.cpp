// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/screens/ScreenSlots.h"

#include "platform/base/Failure.h"
#include "platform/files/Files.h"

namespace vantrel::screens {

namespace {

// Change names the startup file in lower case, restore and view in upper case; the drive
// matches either.
constexpr std::string_view kStartupChangeTarget = "c:\\logo.sys";
constexpr std::string_view kStartupFile = "C:\\logo.sys";
constexpr std::string_view kStartupDrive = "C:\\";

// The three callers deal with Startup before they get here, because its file is in the root of C:
// and not in a directory setting.
std::string_view fileNameOf(Slot slot) {
    switch (slot) {
    case Slot::Startup: return "logo.sys";
    case Slot::Shutdown: return "logow.sys";
    case Slot::TurnOff: return "logos.sys";
    }
    // Reached only by a value outside the enumeration.
    return {};
}

std::string joined(std::string_view directory, std::string_view name) {
    std::string path(directory);
    path += name;
    return path;
}

// Only a file absent from a drive that is there is the default; "path not found" is drive C:
// itself missing.
RestoreResult restoreStartup() {
    try {
        platform::files::remove(kStartupFile);
    } catch (const platform::Failure& failure) {
        // Any other failure goes on to the caller, so a missing drive or a file that cannot be
        // deleted is not reported as the default state.
        if (failure.code() != platform::FailureCode::FileNotFound) throw;
        return RestoreResult::AlreadyDefault;
    }
    return RestoreResult::Restored;
}

}  // namespace

std::string changeTarget(Slot slot, std::string_view windowsDirectory) {
    if (slot == Slot::Startup) return std::string(kStartupChangeTarget);
    return joined(windowsDirectory, fileNameOf(slot));
}

std::string installedFile(Slot slot, std::string_view windowsDirectory) {
    if (slot == Slot::Startup) return std::string(kStartupFile);
    return joined(windowsDirectory, fileNameOf(slot));
}

std::optional<std::string> referenceCopy(Slot slot, std::string_view programDirectory) {
    if (slot == Slot::Startup) return std::nullopt;
    return joined(programDirectory, fileNameOf(slot));
}

bool startupIsDefault() {
    if (platform::files::exists(kStartupFile)) return false;
    // The drive is looked for only once the file is found absent, to tell an empty slot from a
    // missing C:.
    if (!platform::files::exists(kStartupDrive))
        throw platform::Failure(platform::FailureCode::PathNotFound, std::string(kStartupFile));
    return true;
}

void change(Slot slot, std::string_view selectedPath, std::string_view windowsDirectory) {
    platform::files::copy(selectedPath, changeTarget(slot, windowsDirectory));
}

// With program "c:\vantrel\" and windows "c:\windows\", Shutdown copies c:\vantrel\logow.sys over
// c:\windows\logow.sys.
RestoreResult restore(Slot slot, const Directories& directories) {
    const std::optional<std::string> source = referenceCopy(slot, directories.program);
    // No reference copy means the startup slot, whose restore deletes a file and copies none.
    if (!source) return restoreStartup();
    platform::files::copy(*source, installedFile(slot, directories.windows));
    return RestoreResult::Restored;
}

}  // namespace vantrel::screens
