// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The thumbnailer's command line, as a file manager gives it (the Exec line of
// vantrel.thumbnailer): -s SIZE INPUT OUTPUT.
namespace thumbnailer {

// Past this a thumbnail would be larger than any that a file manager asks for, and its pixels
// would take gigabytes.
inline constexpr int largestSize = 4096;

struct Request {
    int size = 0;  // the width of the thumbnail, the longer side of the 4:3 screen
    QString input;
    QString output;
};

struct CommandLine {
    std::optional<Request> request;  // none when the command ends at once
    int exitStatus = 0;              // the status to end with, when it does
};

// Says the help, the version or a usage error itself.
CommandLine readCommandLine(const QStringList& arguments);

}  // namespace thumbnailer
