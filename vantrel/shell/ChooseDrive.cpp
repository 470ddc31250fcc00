// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/shell/ChooseDrive.h"

#include "platform/files/DosPath.h"
#include "platform/drives/DriveLinks.h"
#include "platform/base/Failure.h"
#include "platform/forms/Handlers.h"
#include "platform/forms/Services.h"
#include "vantrel/shell/MainWindowSettings.h"
#include "vantrel/state/MainWindowState.h"

#include <QLocale>

#include <optional>

namespace fs = std::filesystem;

namespace vantrel::shell {

namespace {

// Shows what drive C: is linked to, surveys the folder or image typed or browsed for, and links it
// on OK. Each change of the Location text runs the survey and writes the result to Found, and to
// Note what would happen to the program directory. OK_Click surveys again and then makes the
// changes. Both handlers ask programDirectoryToMove the same question, so the note and the action
// have to stay in step. When the directory has to move, the old folder gets its own letter before
// C: is linked anew.
platform::FormDesign design() {
    return {
        .caption = QStringLiteral("Choose Drive C:"),
        .border = platform::Border::FixedSingle,
        .clientTwips = {6015, 4290},
        .minButton = false,
        .maxButton = false,
    };
}

// Descriptions and pattern lists alternate between the bars, which makes two filters here: disk
// images and all files.
const char* const kImageFilter =
    "Disk images (*.img;*.ima;*.raw;*.hdd;*.vhd;*.qcow2;*.vdi;*.vmdk;*.vhdx)|"
    "*.img;*.ima;*.raw;*.hdd;*.vhd;*.qcow2;*.qcow;*.qed;*.vdi;*.vmdk;*.vhdx|All files (*.*)|*.*";

QString hostText(const fs::path& path) { return QString::fromStdString(path.string()); }

// A link that leads nowhere names what it leads to, not the link itself.
QString currentMapping() {
    // The order matters: a link that leads nowhere is caught first, then an image, and what is
    // left is taken to be a folder.
    try {
        if (const std::optional<std::string> missing = platform::missingDriveTarget('c'))
            return QString::fromStdString(*missing);
        if (const std::optional<fs::path> image = platform::driveImage('c'))
            return QStringLiteral("the disk image %1").arg(hostText(*image));
        return QStringLiteral("the folder %1")
            .arg(hostText(fs::weakly_canonical(platform::driveFolder('c'))));
    } catch (const platform::Failure& failure) {
        // The reason takes the place of the mapping, so the window still opens and a new drive can
        // be chosen.
        return QString::fromStdString(failure.description());
    }
}

// "qcow2 image over base.qcow2": an overlay names the image it is written over.
QString whereTheVolumeIs(const platform::disk::VolumeLocation& volume) {
    QString kind = QString::fromStdString(platform::disk::describe(volume.kind));
    if (!volume.backingFile.empty())
        kind += QStringLiteral(" over %1").arg(hostText(volume.backingFile.filename()));
    const QString fat = QString::fromStdString(platform::disk::describe(volume.fatType));
    // Partition 0 stands for a volume that fills the image without a partition table.
    if (volume.partition == 0) return QStringLiteral("A %1 without a partition table, %2.").arg(kind, fat);
    // The type is written as two hexadecimal digits padded with a zero: 6 gives "06" and 12 gives
    // "0c".
    return QStringLiteral("A %1, partition %2 (type %3), %4.")
        .arg(kind)
        .arg(volume.partition)
        .arg(volume.partitionType, 2, 16, QLatin1Char('0'))
        .arg(fat);
}

// An empty volume means a folder, which gets no label and no disk size; free space and the two
// findings are given for both kinds.
QString describeSurvey(const platform::DriveSurvey& survey) {
    QString text = survey.volume ? whereTheVolumeIs(*survey.volume) : QStringLiteral("A folder.");
    if (survey.volume)
        text += survey.label.empty()
                    ? QStringLiteral(" No volume label.")
                    : QStringLiteral(" Volume label %1.").arg(QString::fromStdString(survey.label));
    // The numbers follow the English text, whatever the user's locale: 1048576 free bytes read
    // "1,048,576", and a disk of 2147483648 bytes reads "2.0 GiB".
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    text += QStringLiteral("\n");
    if (survey.volume)
        text += QStringLiteral("Disk size: %1. ")
                    .arg(english.formattedDataSize(qint64(survey.volume->virtualSize), 1,
                                                   QLocale::DataSizeIecFormat));
    text += QStringLiteral("Free space: %1 bytes.").arg(english.toString(qulonglong(survey.freeBytes)));
    text += QStringLiteral("\n\\WINDOWS\\ %1; \\LOGO.SYS %2.")
                .arg(survey.hasWindowsFolder ? QStringLiteral("found") : QStringLiteral("not found"),
                     survey.hasStartupScreen ? QStringLiteral("found") : QStringLiteral("not found"));
    return text;
}

// The program directory's path below drive C:, when it lies on C: ("c:\vantrel\" or
// "\vantrel\").
std::optional<QString> belowDriveC(const QString& directory) {
    // Only the two characters of the drive are cut off, so "c:\vantrel\" gives "\vantrel\" with
    // its leading backslash, ready for another letter in front. A path on another drive, such as
    // "d:\vantrel\", gives nothing.
    if (directory.startsWith(QLatin1String("c:"), Qt::CaseInsensitive)) return directory.mid(2);
    if (directory.startsWith(QLatin1Char('\\'))) return directory;
    return std::nullopt;
}

// The program directory has to move with C: while C: is a folder that holds it, unless the new
// drive has one at the same place (another Windows 95 drive with Vantrel installed).
std::optional<QString> programDirectoryToMove(const QString& location) {
    // When C: is already an image there is no host folder behind it that could be linked under
    // another letter.
    if (platform::driveImage('c')) return std::nullopt;
    std::optional<QString> below = belowDriveC(state::mainWindow().programDirectory());
    if (!below) return std::nullopt;
    std::error_code error;
    // The error_code overload makes an unreadable or missing path count as no folder instead of
    // throwing. An image file is no folder either, so choosing one always moves a program
    // directory that lies in C:'s folder.
    if (fs::is_directory(location.toStdString(), error) &&
        platform::holdsFolder(location.toStdString(), below->toStdString()))
        return std::nullopt;
    return below;
}

}  // namespace

ChooseDrive::ChooseDrive() : Form(design()) {
    Label1 = new platform::Label(client(), QStringLiteral("Drive C: is now"), {120, 120, 5775, 255});
    Current = new platform::Label(client(), QString(), {120, 360, 5775, 495});
    Label2 = new platform::Label(client(), QStringLiteral("&New drive C:, a folder or a disk image file:"),
                                 {120, 960, 5775, 255});
    Location = platform::makeTextBox(client(), QString(), {120, 1200, 4455, 285});
    // Label2 cannot take the focus itself, so its access key, Alt+N, goes to the text box.
    Label2->setAccessKeyTarget(Location);
    Browse = platform::makeButton(client(), QStringLiteral("&Image File..."), {4680, 1200, 1215, 285});
    Frame1 = platform::makeFrame(client(), QStringLiteral("What was found"), {120, 1620, 5775, 2040});
    Found = new platform::Label(Frame1, QString(), {120, 240, 5535, 975});
    Note = new platform::Label(Frame1, QString(), {120, 1320, 5535, 615});
    OK = platform::makeButton(client(), QStringLiteral("OK"), {3360, 3780, 1215, 375});
    Cancel = platform::makeButton(client(), QStringLiteral("Cancel"), {4680, 3780, 1215, 375});
    setDefaultButton(OK);
    setCancelButton(Cancel);
    for (platform::Label* label : {Current, Found, Note}) label->setWordWrap(true);
    ImageDialog.Filter = QString::fromLatin1(kImageFilter);
    ImageDialog.DialogTitle = QStringLiteral("Disk Image for Drive C:");
    ImageDialog.CancelError = true;

    platform::connectHandler(Location, &QLineEdit::textChanged, this, &ChooseDrive::Location_Change);
    platform::connectHandler(Browse, &QPushButton::clicked, this, &ChooseDrive::Browse_Click);
    platform::connectHandler(OK, &QPushButton::clicked, this, &ChooseDrive::OK_Click);
    platform::connectHandler(Cancel, &QPushButton::clicked, this, &ChooseDrive::Cancel_Click);
}

void ChooseDrive::Form_Load() {
    centre();
    Current->setCaption(currentMapping());
}

// What the chosen folder or image holds, and where the program directory will be.
void ChooseDrive::Location_Change() {
    const QString location = Location->text();
    // Cleared before anything else, so that no early return leaves the note of an earlier location
    // standing.
    Note->setCaption(QString());
    if (location.isEmpty()) {
        Found->setCaption(QString());
        return;
    }
    try {
        Found->setCaption(describeSurvey(platform::surveyDrive(location.toStdString())));
    } catch (const platform::Failure& failure) {
        // Shown in the window and not in a message box, since this runs at every keystroke and a
        // half-typed path often fails.
        Found->setCaption(QString::fromStdString(failure.description()));
        return;
    }
    // This only foretells what OK_Click would do; nothing is linked or stored here.
    if (const std::optional<QString> below = programDirectoryToMove(location)) {
        const std::optional<char> letter = platform::unusedDriveLetter();
        if (!letter) {
            Note->setCaption(QStringLiteral("Vantrel's own files are in the folder %1, and no drive "
                                            "letter from D: to Y: is free to keep them: OK is refused.")
                                 .arg(hostText(fs::weakly_canonical(platform::driveFolder('c')))));
            return;
        }
        const QString drive = QString(QChar::fromLatin1(*letter)) + u':';
        Note->setCaption(
            QStringLiteral("Vantrel's own files stay in the folder %1: OK links it as drive %2, "
                           "and the Vantrel directory becomes %3.")
                .arg(hostText(fs::weakly_canonical(platform::driveFolder('c'))), drive.toUpper(),
                     drive + *below));
    }
}

// The dialog opens where the path typed so far is; a cancel changes nothing.
void ChooseDrive::Browse_Click() {
    ImageDialog.FileName = Location->text();
    if (!platform::fileChosen(ImageDialog, &platform::CommonDialog::ShowOpen)) return;
    // A changed text emits textChanged, so Location_Change surveys the chosen file without a call
    // from here.
    Location->setText(ImageDialog.FileName);
}

// Nothing is linked for a folder or an image that cannot be a drive; its reason is shown.
void ChooseDrive::OK_Click() {
    const QString location = Location->text();
    try {
        // The result is dropped: the call is made for the Failure it throws when the location
        // cannot be a drive.
        platform::surveyDrive(location.toStdString());
    } catch (const platform::Failure& failure) {
        platform::messageBox(QString::fromStdString(failure.description()));
        return;
    }
    // This has to be settled while C: is still the old folder: after the last linkDrive,
    // driveFolder('c') would no longer lead to it.
    if (const std::optional<QString> below = programDirectoryToMove(location)) {
        const std::optional<char> letter = platform::unusedDriveLetter();
        // Thrown before any link is made, so C: and the settings stay as they were.
        if (!letter)
            throw platform::Failure(platform::FailureCode::PathNotFound, "d:", "no drive letter is free");
        // The link comes before the settings that depend on it. With D: free, "c:\vantrel\"
        // becomes "d:\vantrel\", written to the store first and then to the open main window. A
        // failure in any of these steps leaves C: unchanged.
        platform::linkDrive(*letter, fs::weakly_canonical(platform::driveFolder('c')));
        const QString directory = QString(QChar::fromLatin1(*letter)) + u':' + *below;
        writeProgramDirectory(directory);
        state::mainWindow().setProgramDirectory(directory);
    }
    // Reached only when the program directory needs no move or has been moved; the window closes
    // only if the link succeeds.
    platform::linkDrive('c', location.toStdString());
    unload();
}

void ChooseDrive::Cancel_Click() { unload(); }

}  // namespace vantrel::shell
