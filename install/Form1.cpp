// SPDX-License-Identifier: GPL-3.0-or-later
#include "install/Form1.h"

#include "install/Form2.h"
#include "install/Pictures.h"
#include "install/message2.h"
#include "platform/files/DosPath.h"
#include "platform/files/Files.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Handlers.h"
#include "platform/forms/Services.h"

#include <filesystem>
#include <optional>
#include <string>

namespace install {

namespace {

platform::FormDesign design() {
    return {
        .caption = QStringLiteral("Vantrel 32 Setup"),
        .border = platform::Border::Sizable,
        .clientTwips = {5835, 3090},
        .controlBox = false,
        .minButton = false,
        .maxButton = false,
    };
}

// The two-argument arg() in Command1_Click fills every %1 with the drive and %2 with the image's
// host path in one pass, so a percent sign followed by a digit in that path is left as it is.
const char* const kImageDrive =
    "Drive %1 is the disk image %2. Vantrel 32 can only be installed onto a drive that is a "
    "folder: choose a destination on another drive, or link drive %1 to a folder first.";

}  // namespace

Form1::Form1() : Form(design()) {
    setWindowIcon(pictures::installerIcon());
    Picture1 = new QLabel(client());
    Picture1->setAccessibleName(QStringLiteral("Vantrel 32 box and disks"));
    platform::place(Picture1, {120, 120, 1695, 2895});
    Picture1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture1->setPixmap(pictures::setupPicture());
    Label1 = new platform::Label(
        client(), QStringLiteral("Setup will attempt to install Zephalon Vantrel on this system"),
        {1920, 240, 3615, 495});
    Label2 = new platform::Label(
        client(),
        QStringLiteral(
            "It is recommended that you quit other programs in order to minimize the chance of errors."),
        {1920, 840, 3855, 495});
    Frame1 = platform::makeFrame(client(), QStringLiteral("Destination   C:\\Vantrel (recommended)"),
                                 {1920, 1680, 3855, 1335});
    // A child of Frame1, like both buttons, so its position counts from the frame's corner. The
    // default has no trailing backslash, because Command1_Click appends one.
    Location = platform::makeTextBox(Frame1, QStringLiteral("c:\\Vantrel"), {120, 360, 2655, 285});
    Command2 = platform::makeButton(Frame1, QStringLiteral("Abort Installation"), {120, 840, 2175, 375});
    Command1 = platform::makeButton(Frame1, QStringLiteral("Next >>"), {2520, 840, 1215, 375});
    platform::connectHandler(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    platform::connectHandler(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
}

void Form1::Form_Load() { centre(); }

// Every step ignores failures: the destination is not checked here, and the installation window
// says what could not be installed. Only a destination on a disk image is refused first: the
// installation expands files and makes shortcuts on host folders only.
void Form1::Command1_Click() {
    const std::string destination = Location->text().toStdString();
    if (const std::optional<std::filesystem::path> image = platform::imageOfPath(destination)) {
        // The size test keeps the index valid for texts of fewer than two characters. Text without
        // a drive letter is reported as drive C:, so "d:\van" gives "D:" and "\van" gives "C:".
        const QString drive = destination.size() >= 2 && destination[1] == ':'
                                  ? Location->text().left(2).toUpper()
                                  : QStringLiteral("C:");
        platform::messageBox(
            QString::fromLatin1(kImageDrive).arg(drive, QString::fromStdString(image->string())));
        // Returning here leaves the window open and the text unchanged, so that another
        // destination can be typed.
        return;
    }
    // Each step has its own ignoringFailure, so a platform failure in one does not skip those
    // after it. The folder is made from the text as typed, before the backslash is added.
    platform::ignoringFailure([this] { platform::files::makeDirectory(Location->text().toStdString()); });
    // Form2 joins the destination and a file's name without a separator: "c:\Vantrel" has to
    // become "c:\Vantrel\" to give "c:\Vantrel\vantrel.exe".
    platform::ignoringFailure([this] { Location->setText(Location->text() + QLatin1Char('\\')); });
    // Must follow the backslash step: Form2::Form_Load copies the destination into its own label,
    // and its timer later writes that copy back here.
    platform::ignoringFailure([] { platform::forms().show<Form2>(); });
    platform::ignoringFailure([this] { unload(); });
}

// Only opens the message2 window; nothing is undone or closed here.
void Form1::Command2_Click() { platform::forms().show<message2>(); }

}  // namespace install
