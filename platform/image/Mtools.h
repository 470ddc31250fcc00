// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/process/ChildProgram.h"
#include "platform/image/DiskImage.h"
#include "platform/base/Failure.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// mtools run on the FAT volume inside a disk image, with a configuration of its own: nothing of
// the user's ~/.mtoolsrc or environment counts.
namespace platform::disk {

// Runs one command ({"mcopy", "-", "::/LOGO.SYS"}) on the volume and tells how it ended (a
// time limit that ran out in its errors); throws Failure 57 naming userPath and the package to
// install when mtools is not there. A command whose arguments are all ASCII runs in the C locale,
// where mtools matches names ignoring the case of ASCII letters alone; any other in C.UTF-8, where
// it ignores case as Unicode folds it (equalsFoldingUnicodeCase()).
ChildResult runMtools(const VolumeLocation& volume, std::vector<std::string> arguments,
                      std::span<const std::uint8_t> input, const std::string& userPath);

// The classic number that mtools' message `errors` stands for, with the message as its detail.
Failure mtoolsFailure(const std::string& errors, const std::string& userPath);

}  // namespace platform::disk
