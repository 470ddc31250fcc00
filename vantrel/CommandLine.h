// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// vantrel [FILE]: the usual start, and FILE (a desktop's "Open with") made the selection once the
// splash has gone; --help and --version answer without opening a display.
namespace vantrel {

struct CommandLine {
    QString file;                   // absolute; empty when none was given
    std::optional<int> exitStatus;  // set once the reply is printed: the program ends with it
};

// Reads the arguments (the program's name first) before any display is opened; help, the
// version and usage errors are printed here.
CommandLine readCommandLine(const QStringList& arguments);

// FILE becomes the main window's selection when it is a logo bitmap; any other picture opens the
// logo maker with it as the source.
void openFromCommandLine(const QString& file);

}  // namespace vantrel
