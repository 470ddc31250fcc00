// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/shell/Form1.h"

#include "platform/base/Failure.h"
#include "platform/files/DosPath.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Services.h"
#include "vantrel/logo/bitmap/LogoBitmap.h"
#include "vantrel/logo/reading/PictureFormats.h"
#include "vantrel/logo/reading/PictureReading.h"
#include "vantrel/logo/reading/PictureRefusal.h"
#include "vantrel/shell/OpenDlg.h"

#include <optional>

// The main window's picture selection: the file dialog, the drop and the selection steps.
namespace vantrel::shell {

namespace {

const char* const kBitmapFilter = "Bitmaps (*.bmp;*.sys)|*.bmp;*.sys";
const char* const kAllFilesFilter = "All Files (*.*)|*.*";
const char* const kBitmapPreset = "*.bmp;*.sys";
const char* const kSizeWarning =
    "Warning the file you selected may not be the correct size.  However it may still work.  "
    "See help for more info.";

// However a file is named to the window (the dialog, a drop, the logo maker, the command line),
// the label shows it one way: as a DOS path on the drive that holds it.
QString shownPath(const QString& path) {
    return QString::fromStdString(platform::shownPath(path.toStdString()));
}

// The bitmaps first, then every picture that the preview shows, then everything.
QString openFilter() {
    return QString::fromLatin1(kBitmapFilter) + u'|' + logo::picturesFilterEntry() + u'|' +
           QString::fromLatin1(kAllFilesFilter);
}

}  // namespace

// Read no finer than the preview shows it, so that a large photo is neither held whole nor
// stretched from its every pixel at each paint.
QPixmap Form1::pictureForPreview(const QString& path) const {
    const QSize pixels = (QSizeF(open->size()) * open->devicePixelRatioF()).toSize();
    return QPixmap::fromImage(logo::readPictureToShow(path.toStdString(), pixels));
}

// The selection steps. Every way in has read the picture before naming it here; one that cannot be
// read all the same (changed since, or named here directly) stops them, and the user is told.
void Form1::Label1_Change() {
    Label1->setUseMnemonic(false);  // only the prompt has an access key; an "&" of a path is shown
    const QString selected = Label1->caption();
    QPixmap picture;
    if (readPick_ && readPick_->path == selected) {
        picture = std::move(readPick_->picture);
    } else {
        try {
            picture = pictureForPreview(selected);
        } catch (const platform::Failure& failure) {
            platform::messageBox(logo::unreadablePictureMessage(selected, failure));
            return;
        }
    }
    open->setPicture(picture);
    chstart->setEnabled(true);
    choff->setEnabled(true);
    animate->setEnabled(true);
    ebitmap->setEnabled(true);
    chshut->setEnabled(true);
    if (!logo::passesLogoLengthTest(selected.toStdString())) {
        platform::beep();
        platform::messageBox(QString::fromLatin1(kSizeWarning));
    }
}

// The label is what Change copies, so a picture is read before the label names it: a refused
// one never becomes the selection.
void Form1::selectPath(const QString& path) {
    const QString shown = shownPath(path);
    if (const std::optional<QString> refusal = selectIfReadable(shown)) platform::messageBox(*refusal);
}

std::optional<QString> Form1::selectIfReadable(const QString& path) {
    try {
        readPick_ = ReadPick{path, pictureForPreview(path)};
    } catch (const platform::Failure& failure) {
        return logo::unreadablePictureMessage(path, failure);
    }
    Label1->setCaption(path);
    readPick_.reset();
    return std::nullopt;
}

void Form1::Get_File_Path_Click() { selectByDialog(); }
void Form1::Openf_Click() { selectByDialog(); }

// A cancel changes nothing; a dialog that cannot be shown at all (its module missing or
// broken) is reported, as the control's own failure would be.
void Form1::selectByDialog() {
    platform::CommonDialog& dialog = platform::forms().load<OpenDlg>()->CMDialog1;
    dialog.Filter = openFilter();
    dialog.FilterIndex = 1;
    dialog.CancelError = true;
    dialog.FileName = QString::fromLatin1(kBitmapPreset);
    if (!platform::fileChosen(dialog, &platform::CommonDialog::ShowOpen)) return;
    selectPath(platform::dosFileName(dialog));
}

// Only the first file counts; one that cannot be read is ignored without a message.
void Form1::open_OLEDragDrop(const QStringList& droppedFiles) {
    selectIfReadable(shownPath(droppedFiles.constFirst()));
}

}  // namespace vantrel::shell
