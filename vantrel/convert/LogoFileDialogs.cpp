// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/convert/LogoFileDialogs.h"

#include "platform/base/Failure.h"
#include "platform/files/DosPath.h"
#include "platform/files/Files.h"
#include "platform/forms/Services.h"
#include "vantrel/logo/reading/PictureFormats.h"

#include <QScopeGuard>

#include <algorithm>

namespace vantrel::convert {

namespace {

// Sets up the caller's common dialog for one question, shows it and returns the chosen name or
// nothing. The dialog object is reused between questions, so each function sets the title, filter
// and cancel behaviour afresh. A refusal rule is attached only while the save dialog is up.
const QString kLogoFilter =
    QStringLiteral("Logo Files (*.SYS)|*.SYS|Bitmap Files (*.BMP)|*.BMP|All Files (*.*)|*.*");
const QString kSavingOntoSource = QStringLiteral(
    "%1 is the picture that the logo is made from, and it is kept as it is.\n\n"
    "Choose another name for the logo.");

// The source's name with ".sys" in place of its extension; DOS and host paths alike.
QString suggestedTarget(const QString& source) {
    // With no separator both searches give -1, so the name starts at 0.
    const qsizetype nameStart = std::max(source.lastIndexOf(u'/'), source.lastIndexOf(u'\\')) + 1;
    const qsizetype dot = source.lastIndexOf(u'.');
    // A dot in a folder name does not count: in "C:\pics.old\sky" the dot is at 7 and the name
    // starts at 12, so the result is "C:\pics.old\sky.sys". A leading dot is kept too, so ".bmp"
    // becomes ".bmp.sys".
    const QString stem = dot > nameStart ? source.left(dot) : source;
    return stem + QStringLiteral(".sys");
}

bool sameFile(const QString& first, const QString& second) {
    try {
        return platform::files::sameFile(first.toStdString(), second.toStdString());
    } catch (const platform::Failure&) {
        // A comparison that fails counts as two different files, so the chosen name is not
        // refused.
        return false;
    }
}

}  // namespace

std::optional<QString> askForPicture(platform::CommonDialog& dialog, const QString& current) {
    dialog.DialogTitle = QStringLiteral("Select Picture");
    dialog.Filter = logo::picturesFilterEntry() + QStringLiteral("|All Files (*.*)|*.*");
    dialog.FilterIndex = 1;
    dialog.CancelError = true;
    if (dialog.FileName.isEmpty()) dialog.FileName = current;
    if (!platform::fileChosen(dialog, &platform::CommonDialog::ShowOpen)) return std::nullopt;
    return dialog.FileName;
}

std::optional<QString> askForLogoTarget(platform::CommonDialog& dialog, const QString& source) {
    dialog.DialogTitle = QStringLiteral("Save Logo As");
    dialog.Filter = kLogoFilter;
    dialog.FilterIndex = 1;
    dialog.CancelError = true;
    dialog.FileName = suggestedTarget(source);
    // Returning nothing accepts the name; a returned text is the reason for refusing it.
    dialog.Refusal = [&source](const QString& chosen) -> std::optional<QString> {
        if (!sameFile(chosen, source)) return std::nullopt;
        return kSavingOntoSource.arg(QString::fromStdString(platform::shownPath(chosen.toStdString())));
    };
    // The refusal holds a reference to source, while the dialog outlives this call; it is
    // therefore dropped on every way out, exceptions included.
    const auto forget = qScopeGuard([&dialog] { dialog.Refusal = nullptr; });
    if (!platform::fileChosen(dialog, &platform::CommonDialog::ShowSave)) return std::nullopt;
    return dialog.FileName;
}

}  // namespace vantrel::convert
