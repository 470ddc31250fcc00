// SPDX-License-Identifier: GPL-3.0-or-later
// The save dialog's questions: the program's refusal first, then whether to replace a file.
#include "ModuleDialogs.h"

#include <QAccessible>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <optional>
#include <vector>

namespace fs = std::filesystem;
using platform::FileDialogRequest;

namespace {

// The question before a file is replaced names it as the characters it is, markup or not, asked
// by Qt (a name typed) or by the module (a DOS path); No keeps the dialog open.
TEST_F(ModuleFileDialogsTest, TheReplaceQuestionShowsANameThatLooksLikeMarkupAsItIs) {
    // The file must exist for either dialog to ask about replacing it. Its name opens a tag and
    // never closes it, so text shown as rich text would lose its first three characters.
    writeFile(driveC() / "<b>logo.bmp", "BM");
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.filter = "Bitmaps|*.bmp";
    request.fileName = "c:\\";
    // The bare name is looked up in the request's starting folder, c:\, so both spellings mean the
    // file written above.
    for (const QString& typed : {QStringLiteral("<b>logo.bmp"), QStringLiteral("c:\\<b>logo.bmp")}) {
        SCOPED_TRACE(typed.toStdString());
        // Filled in by the file dialog's driver and read by the question's callback, which runs
        // later, while the file dialog is still open beneath the question.
        QFileDialog* asking = nullptr;
        QString read;
        ModalDriver<QMessageBox> question([&](QMessageBox& box) {
            auto* text = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            // The accessible name stands for what the label displays, whereas the box's text()
            // would give back the string it was handed, whether or not that is drawn as markup.
            read = QAccessible::queryAccessibleInterface(text)->text(QAccessible::Name);
            box.button(QMessageBox::No)->click();
            // No only leads back to the file dialog, so without this reject show() would not
            // return. It is queued to run after this callback has ended.
            QMetaObject::invokeMethod(asking, "reject", Qt::QueuedConnection);
        });
        DialogDriver driver([&](QFileDialog& dialog) {
            asking = &dialog;
            dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed);
            // Accepting opens the question in a nested event loop; queued, it does so after this
            // callback has returned. QFileDialog's accept is protected, so it is called by its
            // name.
            QMetaObject::invokeMethod(&dialog, "accept", Qt::QueuedConnection);
        });
        EXPECT_EQ(dialogs.show(request), std::nullopt);
        EXPECT_TRUE(question.ran);
        EXPECT_TRUE(read.startsWith("<b>logo.bmp already exists.")) << read.toStdString();
    }
}

// The program's refusal of a name comes first: a refused file is never asked about replacing,
// and the dialog stays open. A name that it takes is asked about as before.
TEST_F(ModuleFileDialogsTest, TheProgramsRefusalComesBeforeTheReplaceQuestion) {
    // Both files exist, so either would bring up the replace question if the program did not
    // refuse it first.
    writeFile(driveC() / "photo.png", "PNG");
    writeFile(driveC() / "old.sys", "old");
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.fileName = "c:\\";
    std::vector<QString> asked;
    // Gets the path about to be saved to, and notes it. A returned text refuses the path and is
    // shown to the user; nullopt lets the dialog go on.
    request.refusal = [&](const QString& chosen) -> std::optional<QString> {
        asked.push_back(chosen);
        // This comparison minds case: c:\PHOTO.PNG is refused only because the path arrives here
        // already in the spelling on the disk, photo.png.
        if (QFileInfo(chosen).fileName() != u"photo.png") return std::nullopt;
        return QStringLiteral("<b>photo.png</b> is kept as it is.");
    };
    const QString photo = QString::fromStdString((driveC() / "photo.png").string());
    for (const QString& typed : {QStringLiteral("photo.png"), QStringLiteral("c:\\PHOTO.PNG")}) {
        SCOPED_TRACE(typed.toStdString());
        // Emptied in each round, so that the check below counts the calls of one attempt only.
        asked.clear();
        QFileDialog* asking = nullptr;
        QString read;
        ModalDriver<QMessageBox> box([&](QMessageBox& shown) {
            auto* text = shown.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            read = QAccessible::queryAccessibleInterface(text)->text(QAccessible::Name);
            // The refusal has left the file dialog open, so the box is closed first and the queued
            // reject then ends the dialog.
            shown.defaultButton()->click();
            QMetaObject::invokeMethod(asking, "reject", Qt::QueuedConnection);
        });
        DialogDriver driver([&](QFileDialog& dialog) {
            asking = &dialog;
            dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed);
            QMetaObject::invokeMethod(&dialog, "accept", Qt::QueuedConnection);
        });
        EXPECT_EQ(dialogs.show(request), std::nullopt);
        ASSERT_TRUE(box.ran);
        EXPECT_EQ(read.toStdString(), "<b>photo.png</b> is kept as it is.");
        // One entry means one call for each attempt, and both spellings come as the same host
        // path: c:\PHOTO.PNG arrives as photo.png in the sandbox's drive folder.
        EXPECT_EQ(asked, std::vector<QString>{photo});
    }

    // The same request now meets a name that its refusal takes, so the replace question follows.
    // Yes completes the save, and no reject is needed to end the dialog.
    ModalDriver<QMessageBox> question([&](QMessageBox& shown) {
        EXPECT_TRUE(shown.text().startsWith("old.sys already exists.")) << shown.text().toStdString();
        shown.button(QMessageBox::Yes)->click();
    });
    DialogDriver driver([&](QFileDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText("old.sys");
        QMetaObject::invokeMethod(&dialog, "accept", Qt::QueuedConnection);
    });
    const std::optional<QString> chosen = dialogs.show(request);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(fs::path(chosen->toStdString()), driveC() / "old.sys");
    EXPECT_TRUE(question.ran);
}

TEST_F(ModuleFileDialogsTest, SaveAsksBeforeReplacingAndAPresetPathIsPreselected) {
    writeFile(driveC() / "vantrel" / "Target.bmp", "old");
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.filter = "Bitmaps|*.bmp|All files|*.*";
    // Counted from 1 over the pairs of label and pattern: 2 picks "All files|*.*", as the shown
    // filter confirms below.
    request.filterIndex = 2;
    request.fileName = "C:\\VANTREL\\target.bmp";  // a DOS path, matched without case
    DialogDriver driver([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Save As");
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        // With this option off Qt itself asks before replacing. No question comes up here, since
        // the dialog is rejected.
        EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_EQ(shownFilter(dialog), "All files");
        // The preset path is split into folder and name, both in the disk's spelling:
        // C:\VANTREL\target.bmp becomes vantrel and Target.bmp.
        EXPECT_EQ(fs::path(dialog.directory().absolutePath().toStdString()), driveC() / "vantrel");
        EXPECT_EQ(nameField(dialog), "Target.bmp");
        dialog.reject();
    });
    EXPECT_EQ(dialogs.show(request), std::nullopt);
    EXPECT_TRUE(driver.ran);
}

}  // namespace
