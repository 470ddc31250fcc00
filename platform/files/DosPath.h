// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/image/DiskImage.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// DOS paths ("c:\logo.sys", "c:\windows\") on a Linux host. A drive letter maps to a host folder
// through $XDG_DATA_HOME/vantrel/dosdevices/<letter>: (a symlink, as Wine does it); without one,
// c: is $XDG_DATA_HOME/vantrel/drive_c and z: is "/". A mapping that names a regular file makes the
// drive the FAT volume inside that disk image (DiskImage.h). "\" and "/" both separate. Every
// existing component is matched without regard to case, as on FAT; host paths ("/home/...") pass
// through, and a path without a drive is relative to the current folder.
namespace platform {

// What a DOS path names: a host path, or a path below the root of a disk image's FAT volume.
struct DosLocation {
    std::filesystem::path host;                  // empty on an image drive
    std::optional<disk::VolumeLocation> volume;  // set on an image drive
    std::vector<std::string> inVolume;           // the components below the volume's root
};

// The host folder that a drive letter (either case) stands for; Failure 76 for a drive without one,
// Failure 75 (path/file access error) for a drive that is a disk image.
std::filesystem::path driveFolder(char letter);
// The disk-image file that a drive letter stands for, when it is one (the file that its link
// names, with every link followed).
std::optional<std::filesystem::path> driveImage(char letter);
// What is missing when a drive letter's link leads nowhere (its image or folder was moved or
// deleted): "the disk image /x/win95.img of drive C: is not there", or "drive C: is linked to
// /x/gone, which is not there". Nothing when its link, or its folder, is there.
std::optional<std::string> missingDriveTarget(char letter);
// The disk-image file that a DOS path's drive is, when it is one; nothing for host and relative
// paths.
std::optional<std::filesystem::path> imageOfPath(std::string_view dosPath);
// Where the link of a drive letter lives: $XDG_DATA_HOME/vantrel/dosdevices/<letter>:.
std::filesystem::path driveMapping(char letter);

// Throws Failure 52 (bad file name) for an empty path or a drive that is not a letter, Failure 76
// (path not found) for a drive without a folder, and for a drive that is a disk image whatever
// locateVolume throws.
DosLocation locateDosPath(std::string_view dosPath);

// A host path, for what needs one (an outside program, a dialog); on a drive that is a disk image,
// Failure 75 naming the image: such a path has none.
std::filesystem::path resolveDosPath(std::string_view dosPath);

class Failure;

// The DOS path that shows a host path to the user: on the drive whose folder holds it (the
// deepest such folder; z: is the host's root). The host path itself when no drive holds it, or
// when a name in it holds a backslash.
std::string dosPathOf(const std::filesystem::path& hostPath);
// A path as the user is shown it: a host path ("/...") as dosPathOf shows it; a DOS path, a bare
// name or any other text as it is.
std::string shownPath(std::string_view path);
// The failure's description, naming its path as a DOS path when that is a host path.
std::string withDosPath(const Failure& failure);

}  // namespace platform
