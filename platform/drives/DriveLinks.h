// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/image/DiskImage.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Choosing what a drive letter is: what a folder or a disk image holds, and the links in
// $XDG_DATA_HOME/vantrel/dosdevices that make it the drive.
namespace platform {

struct DriveSurvey {
    std::optional<disk::VolumeLocation> volume;  // set for a disk image
    std::string label;                           // the volume label; empty for a folder
    std::uint64_t freeBytes = 0;
    bool hasWindowsFolder = false;  // \WINDOWS\ .
    bool hasStartupScreen = false;  // \LOGO.SYS
};

// What `target` (a host folder or a disk-image file) would give as a drive. Throws Failure 53
// (file not found) when it is neither, and for an image whatever locateVolume throws.
DriveSurvey surveyDrive(const std::filesystem::path& target);

// Whether the host folder `root` holds the folder that a DOS path below a drive's root names
// (\vantrel\), every component matched as on FAT.
bool holdsFolder(const std::filesystem::path& root, std::string_view below);

// Links the drive letter to `target` in one step (a new link renamed over the old one); the
// dosdevices folder is made when missing. Failure 75 when the old mapping is a real folder.
void linkDrive(char letter, const std::filesystem::path& target);

// The first of D: to Y: that nothing stands for yet.
std::optional<char> unusedDriveLetter();

}  // namespace platform
