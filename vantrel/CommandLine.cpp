// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/CommandLine.h"

#include "platform/forms/Forms.h"
#include "vantrel/convert/LogoForm.h"
#include "vantrel/logo/bitmap/LogoBitmap.h"
#include "vantrel/resources/Version.h"
#include "vantrel/shell/Form1.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace vantrel {

namespace {

// Turns the argument list into either a finished reply or a file to open, and later routes that
// file to the right window. readCommandLine works on plain strings with a local parser, and a set
// exitStatus tells the caller to stop. openFromCommandLine needs the forms runtime, so it belongs
// to the later stage, when windows can exist.
constexpr int exitUsage = 2;

void say(std::FILE* stream, const QString& text) {
    std::fputs(qPrintable(text), stream);
    std::fputc('\n', stream);
}

// The parser's own help names the program only once an application object exists, which would
// need a display.
const char* const kHelp =
    "Usage: vantrel [options] [FILE]\n"
    "Changes the startup and shutdown screens of Windows 95. Started with a FILE, it makes that\n"
    "picture the selection once the splash has gone; a picture that is not yet a screen opens in\n"
    "the logo maker.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Shows this help.\n"
    "  -v, --version  Shows the version.";

}  // namespace

CommandLine readCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, {});
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, {});
    parser.addOptions({help, version});
    const QString usage = QStringLiteral("Try 'vantrel --help' for more information.");
    // parse() only reports an error, whereas the parser's process() would print and exit by itself
    // and needs an application object.
    if (!parser.parse(arguments)) {
        say(stderr, QStringLiteral("vantrel: ") + parser.errorText());
        say(stderr, usage);
        return {{}, exitUsage};
    }
    // Help is tested before the version and before the number of files, so "--help a b" prints the
    // help and gives status 0, not a usage error.
    if (parser.isSet(help)) {
        say(stdout, QString::fromLatin1(kHelp));
        return {{}, 0};
    }
    if (parser.isSet(version)) {
        say(stdout, QStringLiteral("vantrel ") + QString::fromLatin1(version::kPackage));
        return {{}, 0};
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        say(stderr, QStringLiteral("vantrel: give one FILE at most"));
        say(stderr, usage);
        return {{}, exitUsage};
    }
    if (files.isEmpty()) return {};
    // Made absolute here, so a later change of the working directory can't make the name point
    // elsewhere.
    return {QFileInfo(files.constFirst()).absoluteFilePath(), std::nullopt};
}

void openFromCommandLine(const QString& file) {
    if (logo::passesLogoLengthTest(file.toStdString())) {
        platform::forms().load<shell::Form1>()->selectPath(file);
        return;
    }
    platform::forms().show<convert::LogoForm>()->useSource(file);
}

}  // namespace vantrel
