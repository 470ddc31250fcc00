#include "platform/comdlg/ModuleFileDialogs.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Handlers.h"
#include "platform/forms/ProgramIdentity.h"
#include "platform/forms/Services.h"
#include "platform/forms/Style.h"
#include "platform/forms/TerminationSignals.h"
#include "vantrel/Windows.h"
#include "vantrel/help/HelpCommands.h"
#include "vantrel/resources/Identity.h"
#include "vantrel/shell/Form3.h"

#include <QApplication>
#include <QEvent>

// The program takes no command-line arguments: everything follows from the splash window.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::describeProgram(vantrel::identity::kVersionResource);
    platform::applyClassicLook(app);
    platform::installDesktopServices();
    platform::installCommonDialogs();
    platform::endProgramOnTerminationSignals();
    platform::setHelpFile(QString::fromLatin1(vantrel::help::kBuiltInHelpFile));
    vantrel::registerWindows(platform::forms());
    platform::runHandlerOrEnd([] { platform::forms().show<vantrel::shell::Form3>(); });
    const int status = platform::forms().openNames().empty() ? 0 : app.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return platform::exitStatus(status);
}
