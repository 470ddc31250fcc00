// SPDX-License-Identifier: GPL-3.0-or-later
#include "install/Form2.h"

#include "install/Form1.h"
#include "install/Pictures.h"
#include "install/message.h"
#include "platform/files/DosPath.h"
#include "platform/base/Failure.h"
#include "platform/files/Files.h"
#include "platform/files/Folders.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Handlers.h"
#include "platform/forms/InputHold.h"
#include "platform/startmenu/ExpandCommand.h"
#include "platform/startmenu/ShellLink.h"
#include "platform/startmenu/ThemeIcon.h"

#include <QLineEdit>

#include <filesystem>

namespace fs = std::filesystem;

namespace install {

namespace {

using platform::ExpandProblem;
using platform::ExpandResult;
using platform::RegEdit;

const QString kGroup = QStringLiteral("vantrel");
// The name of the program's icon in the user's icon theme, as its package names it.
const QString kProgramIcon = QStringLiteral("vantrel");

platform::FormDesign design() {
    return {
        .caption = QStringLiteral("Installing..."),
        .border = platform::Border::FixedDialog,
        .clientTwips = {4455, 1605},
        .controlBox = false,
        .minButton = false,
        .maxButton = false,
        .showInTaskbar = false,
    };
}

QString text(std::string_view latin1) {
    return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

// Form1 keeps the destination text for the whole installation; a closed Form1 is loaded again,
// hidden, to serve as its store.
Form1* destinationStore() { return platform::forms().load<Form1>(); }

ExpandResult destinationProblem(const platform::Failure& failure) {
    const ExpandProblem problem = failure.code() == platform::FailureCode::PathNotFound
                                      ? ExpandProblem::DestinationFolderMissing
                                      : ExpandProblem::Failed;
    return {problem, failure.description()};
}

// Windows shows a shortcut with its program's icon, which it finds in the program file: here the
// installer puts the icon where the shortcuts find it by name.
void installProgramIcon() {
    for (const auto& [size, png] : pictures::programIcons())
        platform::installThemeIcon(kProgramIcon, size, png);
}

void removeEmptyGroupFolder() {
    std::error_code ignored;
    if (const std::optional<fs::path> folder = platform::findGroupFolder(kGroup))
        fs::remove(*folder, ignored);
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

Form2::Form2() : Form(design()) {
    Location1 = new platform::Label(client(), QStringLiteral("Installing..."), {240, 240, 975, 255});
    location = new platform::Label(client(), QStringLiteral("Error! Aborting..!"), {1320, 240, 1455, 255});
    location->setUseMnemonic(false);  // paths are shown as they are, "&" included
    location->elideInTheMiddle();
    progress = new platform::Label(client(), text(kProgressBeforeFirstFile), {3240, 240, 975, 255},
                                   Qt::AlignRight);
    Frame1 = platform::makeFrame(client(), QStringLiteral("Current File"), {120, 720, 4215, 735});
    filename = new platform::Label(Frame1, QString(), {240, 240, 3855, 375}, Qt::AlignHCenter);
    filename->setUseMnemonic(false);
    filename->elideInTheMiddle();
    Timer1 = new platform::Timer(this, 2000);
    RegEdit1 = std::make_unique<RegEdit>();
    platform::connectHandler(Timer1, &platform::Timer::tick, this, &Form2::Timer1_Timer);
}

Form2::~Form2() = default;

void Form2::Form_Load() {
    Location1->setCaption(QStringLiteral("Installing to "));
    location->setCaption(destinationStore()->destination());
    centre();
}

// The whole installation, in one tick, with the user's input held off. Each expand is waited for
// and checked, so that the completion window can say what was not installed; the windows go on
// painting while it runs, and the repaints show every caption as it is set.
void Form2::Timer1_Timer() {
    Timer1->setEnabled(false);
    const platform::InputHold hold;
    destinationStore()->setDestination(location->caption());
    for (const InstallationFile& file : installationFiles())
        installFile(file, destinationStore()->destination());

    filename->setCaption(QStringLiteral("Creating Link in Startup Menu"));
    repaint();
    readProgramsFolder();
    const bool groupExisted = platform::findGroupFolder(kGroup).has_value();
    platform::ignoringFailure([this] { createGroupFolder(); });
    platform::ignoringFailure(installProgramIcon);
    const bool programLinked = createShortcut(QStringLiteral("Vantrel 32"), "vantrel.exe");
    const bool helpLinked = createShortcut(QStringLiteral("Vantrel Help"), "vantrel.hlp");
    // A group that this installation made and left without a shortcut is no use in the menu.
    if (!programLinked && !helpLinked && !groupExisted) removeEmptyGroupFolder();
    platform::ignoringFailure([] { platform::forms().show<message>(); });
}

void Form2::installFile(const InstallationFile& file, const QString& destination) {
    filename->setCaption(destination + text(file.installedName));
    repaint();
    expandInto(file, destination);
    progress->setCaption(text(file.progressAfter));
}

// Both names become host paths before expand sees them, so the destination text is only ever a
// file name to it.
void Form2::expandInto(const InstallationFile& file, const QString& destination) {
    const std::string destinationText = destination.toStdString();
    ExpandResult result;
    fs::path target;
    try {
        target = platform::resolveDosPath(destinationText + std::string(file.installedName));
    } catch (const platform::Failure& failure) {
        result = destinationProblem(failure);
    }
    fs::path compressed;
    if (result.expanded()) {
        try {
            compressed = platform::resolveDosPath(file.compressedName);
            result = platform::expandCommand().expand(compressed, target);
        } catch (const platform::Failure& failure) {
            result = {ExpandProblem::Failed, failure.description()};
        }
    }
    std::error_code ignored;
    if (result.expanded() && !fs::is_regular_file(target, ignored))
        result = {ExpandProblem::Failed, "expand wrote no file"};
    if (result.expanded()) return;
    // expand names the files by the host paths that it was given; the user knows their DOS names.
    replaceAll(result.detail, target.string(), destinationText + std::string(file.installedName));
    replaceAll(result.detail, compressed.string(), std::string(file.compressedName));
    report_.fileNotInstalled(file, destinationText, result);
}

// The Programs folder through the registry-reading control; each call is a step of its own.
void Form2::readProgramsFolder() {
    platform::ignoringFailure([this] { RegEdit1->setProperty(RegEdit::kRoot, 1); });
    platform::ignoringFailure([this] {
        RegEdit1->setProperty(
            RegEdit::kKeyPath,
            QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"));
    });
    platform::ignoringFailure(
        [this] { RegEdit1->setProperty(RegEdit::kValueName, QStringLiteral("Programs")); });
    platform::ignoringFailure([this] { RegEdit1->call(RegEdit::kRead); });
}

// Without the data read, no group folder is made. The Programs folder is a host path, so the group
// is joined to it with the host's separator.
void Form2::createGroupFolder() {
    const std::string programs = RegEdit1->getProperty(RegEdit::kData).toString().toStdString();
    // As on FAT, a group folder in another letter case is the group already: the shortcuts go there.
    if (platform::files::entryIgnoringCase(programs, "Vantrel", platform::files::EntryKind::Folder)
            .empty())
        platform::files::makeDirectory(programs + "/Vantrel");
}

// Both shortcuts show the program's icon. Whether the shortcut was made.
bool Form2::createShortcut(const QString& title, std::string_view installedName) {
    if (!report_.fileInstalled(installedName)) {
        report_.shortcutTargetMissing(title.toStdString(), installedName);
        return false;
    }
    try {
        platform::fCreateShellLink(kGroup, title, destinationStore()->destination() + text(installedName),
                                   QString(), kProgramIcon);
        return true;
    } catch (const platform::Failure& failure) {
        report_.shortcutNotMade(title.toStdString(), failure);
        return false;
    }
}

}  // namespace install
