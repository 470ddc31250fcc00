// SPDX-License-Identifier: GPL-3.0-or-later
// vantrel-thumbnailer: a file manager's thumbnail of a Windows 95 screen.
#include "platform/base/Failure.h"
#include "platform/base/LineEscapes.h"
#include "vantrel/thumbnailer/CommandLine.h"
#include "vantrel/thumbnailer/ScreenThumbnail.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <cstdio>
#include <new>
#include <string>

namespace {

constexpr int exitFailure = 1;

// Names from files reach the terminal with their control characters written out.
void tell(const QString& text) {
    std::string line = "vantrel-thumbnailer: ";
    platform::appendControlsEscaped(line, text.toStdString());
    line += '\n';
    std::fputs(line.c_str(), stderr);
}

// Whole or not at all: a file manager takes a thumbnail that exists for a finished one.
bool written(const QImage& thumbnail, const QString& output) {
    QSaveFile file(output);
    return file.open(QIODevice::WriteOnly) && thumbnail.save(&file, "PNG") && file.commit();
}

int run(const thumbnailer::Request& request) {
    try {
        const QImage thumbnail = thumbnailer::screenThumbnail(request.input, request.size);
        if (written(thumbnail, request.output)) return 0;
        tell(request.output + QStringLiteral(": cannot be written"));
    } catch (const platform::Failure& failure) {
        tell(QString::fromStdString(failure.description()));
    } catch (const std::bad_alloc&) {
        tell(request.input + QStringLiteral(": out of memory"));
    }
    return exitFailure;
}

}  // namespace

int main(int argc, char* argv[]) {
    const QCoreApplication application(argc, argv);
    const thumbnailer::CommandLine command = thumbnailer::readCommandLine(QCoreApplication::arguments());
    return command.request ? run(*command.request) : command.exitStatus;
}
