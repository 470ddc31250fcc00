// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <filesystem>
#include <optional>

namespace platform {

// The Start menu's Programs folder: the XDG applications folder, $XDG_DATA_HOME/applications.
std::filesystem::path programsFolder();

// fCreateShellLink of the setup toolkit: the shortcut `title` in the group `group` of the
// Programs folder, opening `target` (a DOS path) with `arguments` (a command line: blanks
// separate, double quotes group). A shortcut here is the desktop entry
// <Programs>/<group>/<title>.desktop; the group shows as a submenu of its own through a .directory
// file and a merged .menu file, as xdg-desktop-menu writes them. A group folder that exists in
// another letter case is the group, as on FAT; a missing one is made. A program (.exe) runs
// itself; a document opens as the "start" command opens it (a help file in the layer's help
// viewer beside this program). `icon`, when given, is the icon that the entry shows: a name of the
// desktop's icon theme. Throws Failure when a file cannot be written.
void fCreateShellLink(const QString& group, const QString& title, const QString& target,
                      const QString& arguments, const QString& icon = QString());

// The folder of the group in the Programs folder, in whatever letter case it has; none when it is
// missing.
std::optional<std::filesystem::path> findGroupFolder(const QString& group);

}  // namespace platform
