// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/thumbnailer/CommandLine.h"

#include "vantrel/resources/Version.h"

#include <QCommandLineParser>

#include <cstdio>

namespace thumbnailer {

namespace {

// Differs from the 1 that main.cpp returns for a picture that fails, so a caller can tell the two
// apart.
constexpr int exitUsage = 2;

void say(std::FILE* stream, const QString& text) {
    // The converted bytes live only until this statement ends, so they are written at once. With
    // fputs, a percent sign in a message stays plain text.
    std::fputs(qPrintable(text), stream);
    std::fputc('\n', stream);
}

CommandLine usageError(const QString& message) {
    say(stderr, QStringLiteral("vantrel-thumbnailer: ") + message);
    say(stderr, QStringLiteral("Try 'vantrel-thumbnailer --help' for more information."));
    return {std::nullopt, exitUsage};
}

// The range is written out here, so it must change together with largestSize.
const char* const kHelp =
    "Usage: vantrel-thumbnailer -s SIZE INPUT OUTPUT\n"
    "Draws the Windows 95 screen INPUT (logo.sys, logow.sys or logos.sys) as the 4:3 screen\n"
    "shows it, SIZE pixels wide, into the PNG file OUTPUT, for a file manager's thumbnails.\n"
    "\n"
    "Options:\n"
    "  -s, --size SIZE  The thumbnail's width in pixels (1 to 4096).\n"
    "  -h, --help       Shows this help.\n"
    "  -v, --version    Shows the version.";

}  // namespace

CommandLine readCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption size({QStringLiteral("s"), QStringLiteral("size")}, {},
                                  QStringLiteral("SIZE"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, {});
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, {});
    parser.addOptions({size, help, version});
    // Unlike process(), parse() leaves reporting and exiting to this function. It comes first, so
    // an unknown option is an error even beside --help.
    if (!parser.parse(arguments)) return usageError(parser.errorText());
    if (parser.isSet(help)) {
        say(stdout, QString::fromLatin1(kHelp));
        // No request and status 0, so main ends successfully without drawing.
        return {};
    }
    if (parser.isSet(version)) {
        say(stdout,
            QStringLiteral("vantrel-thumbnailer ") + QString::fromLatin1(vantrel::version::kPackage));
        return {};
    }
    // Checked after help and version, which need no size.
    if (!parser.isSet(size)) return usageError(QStringLiteral("give the thumbnail's size with -s SIZE"));
    bool number = false;
    const int width = parser.value(size).toInt(&number);
    // toInt clears the flag for text such as "128px" and for numbers too big for an int; 0 and
    // 4097 convert but fail the range.
    if (!number || width < 1 || width > largestSize)
        return usageError(QStringLiteral("the size is a number of pixels from 1 to %1, not '%2'")
                              .arg(largestSize)
                              .arg(parser.value(size)));
    const QStringList files = parser.positionalArguments();
    // The program's name and the option values are not counted here.
    if (files.size() != 2) return usageError(QStringLiteral("give one INPUT and one OUTPUT"));
    return {Request{width, files[0], files[1]}, 0};
}

}  // namespace thumbnailer
