// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/comdlg/ModuleFileDialogs.h"
#include "platform/image/ImageExport.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Handlers.h"
#include "platform/forms/ProgramIdentity.h"
#include "platform/forms/Services.h"
#include "platform/forms/Style.h"
#include "platform/forms/TerminationSignals.h"
#include "vantrel/CommandLine.h"
#include "vantrel/Windows.h"
#include "vantrel/help/HelpCommands.h"
#include "vantrel/resources/Identity.h"
#include "vantrel/shell/Form3.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>

namespace {

// Starts the desktop program. The command line is read first and can end the run by itself;
// otherwise the Qt application and the platform layer are set up, the windows are registered and
// Form3 is shown. A file named on the command line is queued before that show and opened after it.
QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int index = 0; index < argc; ++index) arguments << QString::fromLocal8Bit(argv[index]);
    return arguments;
}

}  // namespace

// Everything follows from the splash window; a file named on the command line is opened after it.
int main(int argc, char** argv) {
    const vantrel::CommandLine command = vantrel::readCommandLine(argumentsOf(argc, argv));
    // Ends before QApplication exists, so a run settled by its command line alone needs no
    // display.
    if (command.exitStatus) return *command.exitStatus;
    QApplication app(argc, argv);
    platform::describeProgram(vantrel::identity::kVersionResource);
    QGuiApplication::setDesktopFileName(QString::fromLatin1(vantrel::identity::kDesktopFileName));
    platform::applyClassicLook(app);
    platform::installDesktopServices();
    platform::installCommonDialogs();
    platform::endProgramOnTerminationSignals();
    // What a killed run left mounted goes first; an unmount that fails is told by the next export.
    platform::ignoringFailure(platform::disk::removeStaleExports);
    platform::setHelpFile(QString::fromLatin1(vantrel::help::kBuiltInHelpFile));
    vantrel::registerWindows(platform::forms());
    if (!command.file.isEmpty())
        vantrel::shell::Form3::afterSplash([file = command.file] { vantrel::openFromCommandLine(file); });
    platform::runHandlerOrEnd([] { platform::forms().show<vantrel::shell::Form3>(); });
    // When the first show leaves no form open, nothing would be left to quit the loop, so it is
    // not entered and the status is 0.
    const int status = platform::forms().openNames().empty() ? 0 : app.exec();
    // Deletions asked for with deleteLater() wait for an event loop, and none runs any more; they
    // are carried out here while app still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::endBySignalThatEndedTheProgram();
    return platform::exitStatus(status);
}
