// SPDX-License-Identifier: GPL-3.0-or-later
#include "install/Form3.h"
#include "install/Identity.h"
#include "install/Pictures.h"
#include "install/Windows.h"
#include "platform/files/DosPath.h"
#include "platform/files/Folders.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Handlers.h"
#include "platform/forms/ProgramIdentity.h"
#include "platform/forms/Services.h"
#include "platform/forms/Style.h"

#include <QApplication>
#include <QEvent>

namespace {

// Drive C: is always there on Windows 95; a new user's sandbox drive is made on first use. A drive
// mapped elsewhere is left as it is, a disk image above all.
void prepareDriveC() {
    if (platform::driveImage('c')) return;
    platform::files::makeFolders(platform::driveFolder('c'));
}

}  // namespace

// The installer takes no command-line arguments; it reads the medium from its working folder.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::describeProgram(install::identity::kVersionResource);
    QApplication::setWindowIcon(install::pictures::installerIcon());
    platform::applyClassicLook(app);
    platform::installDesktopServices();
    install::registerWindows(platform::forms());
    platform::ignoringFailure(prepareDriveC);
    // The backdrop is hidden until its first tick has drawn it.
    platform::runHandlerOrEnd([] { platform::forms().load<install::Form3>(); });
    const int status = platform::forms().openNames().empty() ? 0 : app.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return platform::exitStatus(status);
}
