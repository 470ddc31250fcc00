// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/shell/Form1.h"

#include "platform/files/DosPath.h"
#include "platform/forms/Forms.h"
#include "platform/forms/MenuTips.h"

#include <QMenuBar>

// The main window's menus, and the one entry that follows drive C:.
namespace vantrel::shell {

// Builds the main window's menu bar and keeps its entries in the window's public fields, so that
// other steps can enable them or change their tips later. No handler is connected here. Boot
// Preview is refreshed afterwards: its state and tip are worked out from what drive C: is at that
// moment, and a click shows the preview window. The menus must be built before that refresh, which
// writes to vboot directly.
void Form1::createMenus() {
    QMenuBar* bar = menuBar();
    File = bar->addMenu(QStringLiteral("&File"));
    Openf = File->addAction(QStringLiteral("&Open"));
    File->addSeparator();
    Restore = File->addMenu(QStringLiteral("&Restore..."));
    Restoreall = Restore->addAction(QStringLiteral("&Restore All"));
    Restore->addSeparator();
    turnoff = Restore->addAction(QStringLiteral("&Turn Off"));
    shutdown = Restore->addAction(QStringLiteral("&Shutdown"));
    // U is the access key because Shutdown already has S in this submenu.
    startup = Restore->addAction(QStringLiteral("Start&Up"));
    internet = File->addMenu(QStringLiteral("&Internet"));
    web = internet->addAction(QStringLiteral("Zephalon &web site"));
    mail = internet->addAction(QStringLiteral("&Mail Zephalon"));
    File->addSeparator();
    Exit = File->addAction(QStringLiteral("E&xit"));
    Exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));

    edit = bar->addMenu(QStringLiteral("&Edit"));
    ebitmap = edit->addAction(QStringLiteral("Edit &Bitmap"));
    // Off until a picture is selected: Label1_Change enables it once the picture has been read and
    // put in the preview.
    ebitmap->setEnabled(false);

    Tools = bar->addMenu(QStringLiteral("&Tools"));
    configw = Tools->addAction(QStringLiteral("&Configure..."));
    animake = Tools->addAction(QStringLiteral("&Animation Maker"));
    drivec = Tools->addAction(QStringLiteral("Choose &Drive C:..."));
    mklogo = Tools->addAction(QStringLiteral("Make Logo From &Picture..."));

    view = bar->addMenu(QStringLiteral("&View"));
    vstart = view->addAction(QStringLiteral("Start&up"));
    Vshut = view->addAction(QStringLiteral("Shut&down"));
    Voff = view->addAction(QStringLiteral("Switch &off"));
    vboot = view->addAction(QStringLiteral("Boot &Preview"));
    // QMenu hides the tips of its actions by default, so without this call the reason set in
    // enableBootPreview would not be seen.
    platform::showMenuTips(view);

    Help = bar->addMenu(QStringLiteral("&Help"));
    contents = Help->addAction(QStringLiteral("Contents"));
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    Help->addSeparator();
    instructions = Help->addAction(QStringLiteral("&Instructions"));
    support = Help->addAction(QStringLiteral("Email &Support"));
    Help->addSeparator();
    about = Help->addAction(QStringLiteral("&About"));
}

// Drive C: can change while the window is open (Choose Drive C:), so the entry follows it each
// time the menu opens.
void Form1::enableBootPreview() {
    const bool onImage = platform::driveImage('c').has_value();
    vboot->setEnabled(onImage);
    if (onImage) {
        vboot->setToolTip(
            QStringLiteral("Boots drive C:'s disk image in QEMU and shows its screen; "
                           "nothing is written to the image."));
        return;
    }
    // A link whose image is gone is no folder either.
    QString drive = QStringLiteral("Drive C: is a folder");
    if (const std::optional<std::string> missing = platform::missingDriveTarget('c')) {
        drive = QString::fromStdString(*missing);
        // The text begins the tip, so its first letter is made a capital; front() needs a text
        // that is not empty.
        drive.front() = drive.front().toUpper();
    }
    vboot->setToolTip(drive + QStringLiteral(": Boot Preview starts a disk image. "
                                             "Choose one with Tools > Choose Drive C:..."));
}

// Shown by name, so the class of that window is not needed here.
void Form1::vboot_Click() { platform::forms().show(names::BootPreview); }

}  // namespace vantrel::shell
