// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vantrel/logo/LogoConversion.h"
#include "vantrel/logo/LogoSource.h"

#include <QString>

#include <cstdint>
#include <span>

// mklogo's file arguments. A DOS path, a drive letter and a colon ("c:\logo.sys"), names a file on
// that drive, a folder or a disk image, matched without regard to case as on FAT; any other name
// is the host's path, exactly as given: case counts and "\" is part of a name.
namespace mklogo {

bool isDosPath(const QString& argument);

vantrel::logo::LogoSource readPicture(const QString& argument,
                                      const vantrel::logo::ConversionOptions& options);
// Within an ExportSession: the session will write the file (platform::files::willWrite()).
void willWrite(const QString& argument);
// Replaces the file whole, or leaves it as it was.
void writeFile(const QString& argument, std::span<const std::uint8_t> bytes);
// Whether both name one file that exists.
bool sameFile(const QString& first, const QString& second);

// The logo that an input becomes in a folder: its name with ".sys" in place of its extension.
QString outputIn(const QString& folder, const QString& input);

}  // namespace mklogo
