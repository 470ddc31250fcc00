// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleDialogs.h"

#include "platform/comdlg/CommonDialog.h"
#include "platform/comdlg/ModuleFileDialogs.h"
#include "platform/base/Failure.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <optional>

namespace fs = std::filesystem;
using platform::FileDialogRequest;

namespace {

// Passes only if the operation throws a platform::Failure with this code and a description that
// contains the given text. An exception of another type is not caught here and fails the test
// through GoogleTest.
void expectFailure(const std::function<void()>& operation, platform::FailureCode code,
                   const QString& mentioned) {
    try {
        operation();
        ADD_FAILURE() << "no failure";
    } catch (const platform::Failure& failure) {
        EXPECT_EQ(failure.code(), code) << failure.what();
        EXPECT_NE(failure.description().find(mentioned.toStdString()), std::string::npos)
            << failure.what();
    }
}

TEST_F(ModuleFileDialogsTest, OpenShowsQtsDialogWithTheFilterAndTakesATypedName) {
    FileDialogRequest request;
    // The control's filter puts a description and its patterns on either side of a bar, with
    // semicolons between patterns. Qt wants the patterns in brackets, separated by spaces, as the
    // check on nameFilters shows.
    request.filter = "Bitmaps (*.bmp;*.sys)|*.bmp;*.sys";
    request.fileName = "*.bmp;*.sys";
    // Filled in from inside the dialog, because the folder the typed name is completed with is
    // known only there.
    QString expected;
    // The driver has to exist before show is called: show does not return until the dialog closes,
    // and the driver's timer acts from within that wait.
    DialogDriver driver([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Open");
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog.nameFilters(), QStringList{"Bitmaps (*.bmp;*.sys) (*.bmp *.sys)"});
        EXPECT_EQ(shownFilter(dialog), "Bitmaps (*.bmp;*.sys)");
        EXPECT_EQ(nameField(dialog), "*.bmp;*.sys");
        // No existence check: a name that matches no pattern and no file is taken.
        dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText("typed name.xyz");
        expected = dialog.directory().absoluteFilePath("typed name.xyz");
        // accept is protected in QFileDialog, so it is invoked by name.
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    const std::optional<QString> chosen = dialogs.show(request);
    // Without this check a dialog that never appeared would leave the expectations in the lambda
    // unrun and unnoticed.
    EXPECT_TRUE(driver.ran);
    EXPECT_EQ(chosen, std::optional<QString>(expected));
}

// Qt's name field takes double quotes as separators of several names; here a name holds them.
TEST_F(ModuleFileDialogsTest, ANameWithDoubleQuotesIsChosenWhole) {
    const fs::path folder = driveC() / "pics";
    writeFile(folder / "say \"cheese\".bmp", "BM");
    // Both kinds are tried, since saving over a file that exists adds a question that opening does
    // not.
    for (const auto kind : {FileDialogRequest::Kind::Open, FileDialogRequest::Kind::Save}) {
        FileDialogRequest request;
        request.kind = kind;
        request.filter = "Bitmaps|*.bmp";
        // The closing backslash marks a folder, so the dialog begins there and the bare name typed
        // below is found in it.
        request.fileName = "c:\\pics\\";
        DialogDriver driver([&](QFileDialog& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText("say \"cheese\".bmp");
            // Queued, so that it runs after this lambda has returned. Called directly, accept
            // would wait in the question for Save before the timer that answers it had been
            // started.
            QMetaObject::invokeMethod(&dialog, "accept", Qt::QueuedConnection);
            // Save asks before replacing the file; the question is answered yes.
            if (kind == FileDialogRequest::Kind::Save)
                QTimer::singleShot(50, [] {
                    // Checks the type of the active window, so that nothing is clicked if the
                    // question is not up.
                    if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                        question->button(QMessageBox::Yes)->click();
                });
        });
        const std::optional<QString> chosen = dialogs.show(request);
        EXPECT_TRUE(driver.ran);
        EXPECT_EQ(chosen,
                  std::optional<QString>(QString::fromStdString((folder / "say \"cheese\".bmp").string())))
            << int(kind);
    }
}

// A DOS path typed into the name field names the place on its drive, matched without case: a
// folder opens there, a file is chosen by its host path.
TEST_F(ModuleFileDialogsTest, ADosPathTypedIntoTheNameFieldIsTheFileOnItsDrive) {
    // The ampersand, which Qt takes as a shortcut mark in some labels, must come through
    // unchanged.
    const fs::path file = driveC() / "pics" / "R&D.bmp";
    writeFile(file, "BM");
    FileDialogRequest request;
    request.filter = "Bitmaps|*.bmp";
    request.fileName = "*.bmp";
    DialogDriver driver([&](QFileDialog& dialog) {
        auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // The first accept names a folder: the dialog stays open and moves there. Only the second,
        // which names a file, ends it.
        field->setText("c:\\PICS");
        QMetaObject::invokeMethod(&dialog, "accept");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(fs::path(dialog.directory().absolutePath().toStdString()), driveC() / "pics");
        field->setText("C:\\Pics\\r&d.BMP");
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    // The answer has the file's case on disk, "R&D.bmp", not the case that was typed.
    EXPECT_EQ(dialogs.show(request), std::optional<QString>(QString::fromStdString(file.string())));
    EXPECT_TRUE(driver.ran);
}

// Each dialog is gone with what it made once its answer is in: the widgets after several picks
// are those after the first.
TEST_F(ModuleFileDialogsTest, APickKeepsNothingOfTheDialogBehind) {
    const fs::path file = driveC() / "pics" / "logo.bmp";
    writeFile(file, "BM");
    const QString chosen = QString::fromStdString(file.string());
    FileDialogRequest request;
    request.filter = "Bitmaps|*.bmp";
    request.fileName = "*.bmp";
    // Picks the file once and returns how many widgets the whole application then has.
    const auto pick = [&] {
        DialogDriver driver([&](QFileDialog& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(chosen);
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        EXPECT_EQ(dialogs.show(request), std::optional<QString>(chosen));
        // Deletions that are only scheduled are carried out first, or a closing dialog would still
        // be counted.
        platform::testing::processDeferredDeletes();
        const QWidgetList widgets = QApplication::allWidgets();
        EXPECT_TRUE(std::none_of(widgets.begin(), widgets.end(),
                                 [](QWidget* widget) { return qobject_cast<QFileDialog*>(widget); }));
        return widgets.size();
    };
    // The first pick sets the measure, so widgets that are made once and kept do not count as a
    // leak. One widget left behind by a later pick would break the equality.
    const qsizetype afterFirst = pick();
    for (int again = 0; again < 5; ++again) EXPECT_EQ(pick(), afterFirst);
}

// A wildcard typed into the name field lists by it, as the preset does; the dialog stays.
TEST_F(ModuleFileDialogsTest, AWildcardTypedIntoTheNameFieldListsByItAndChoosesNothing) {
    FileDialogRequest request;
    request.filter = "Bitmaps|*.bmp|All files|*.*";
    request.fileName = "*.bmp";
    DialogDriver driver([&](QFileDialog& dialog) {
        auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // The typed pattern is in neither of the request's filters, so the filter box can show it
        // only if it was taken from the name field.
        field->setText("*.sys");
        QMetaObject::invokeMethod(&dialog, "accept");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(shownFilter(dialog), "*.sys");
        EXPECT_EQ(field->text(), "*.sys");
        // The wildcard chose nothing, so the dialog has to be dismissed here for show to return;
        // hence the empty answer.
        dialog.reject();
    });
    EXPECT_EQ(dialogs.show(request), std::nullopt);
    EXPECT_TRUE(driver.ran);
}

// Size, Type and Date show their headers and values whole within the list; the name takes the
// rest of its width.
TEST_F(ModuleFileDialogsTest, TheListsColumnsShowTheirHeadersAndValuesWhole) {
    // The six-digit length gives the Size column a real value to fit. The request below names the
    // folder in capitals, which a DOS path allows.
    writeFile(driveC() / "vantrel" / "logo.sys", std::string(129078, 'x'));
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.fileName = "C:\\VANTREL\\new.sys";
    DialogDriver driver([&](QFileDialog& dialog) {
        auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr);
        // Qt's file model reads folders in the background, so the rows may arrive after the dialog
        // is up.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) > 0; }, 60'000));
        const QHeaderView* header = list->header();
        const QAbstractItemModel* files = list->model();
        // The first value of Size, Type or Date that its column cuts, if any. The columns follow
        // their contents at the list's next layout, which may come after the rows do.
        const auto firstCut = [&]() -> std::optional<std::string> {
            // Column 0, the name, is left out because it gives up its width to the others.
            for (int column = 1; column < header->count(); ++column) {
                if (header->sectionSize(column) < header->sectionSizeHint(column))
                    return "the header of column " + std::to_string(column);
                for (int row = 0; row < files->rowCount(list->rootIndex()); ++row) {
                    const QString value = files->index(row, column, list->rootIndex()).data().toString();
                    // A value exactly as wide as its column also counts as cut, since the cell
                    // would have no room left for a margin.
                    if (list->fontMetrics().horizontalAdvance(value) >= header->sectionSize(column))
                        return value.toStdString();
                }
            }
            return std::nullopt;
        };
        // Waits for the columns to settle, as one look could come before the layout that widens
        // them. If it fails, the message tells what is cut.
        if (!QTest::qWaitFor([&] { return !firstCut(); }, 60'000)) ADD_FAILURE() << "cut: " << *firstCut();
        const int last = header->count() - 1;
        // The last column's right edge must lie inside the visible part, so that the other columns
        // are not made whole by pushing it out of sight.
        EXPECT_LE(header->sectionViewportPosition(last) + header->sectionSize(last),
                  list->viewport()->width());
        dialog.reject();
    });
    EXPECT_EQ(dialogs.show(request), std::nullopt);
    EXPECT_TRUE(driver.ran);
}

// Each place beside the folders shows its icon whole: its row is as high as the icon, whatever
// place the list begins with (drive C:'s folder, which may not exist yet, is first).
TEST_F(ModuleFileDialogsTest, ThePlacesShowTheirIconsWhole) {
    fs::create_directories(driveC());
    // The case with the folder comes first, because the second one removes it.
    for (const bool driveCExists : {true, false}) {
        SCOPED_TRACE(driveCExists ? "drive C: is there" : "drive C:'s folder is missing");
        if (!driveCExists) fs::remove_all(driveC());
        FileDialogRequest request;
        DialogDriver driver([&](QFileDialog& dialog) {
            auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
            ASSERT_NE(places, nullptr);
            ASSERT_EQ(places->model()->rowCount(), 3);
            // True once each place has an icon and a row at least as high as the size hint that
            // goes with it. A missing icon counts as not ready, so that a row cannot pass before
            // there is anything to fit.
            const auto rowsFitIcons = [&] {
                for (int row = 0; row < places->model()->rowCount(); ++row) {
                    const QModelIndex place = places->model()->index(row, 0);
                    if (place.data(Qt::DecorationRole).value<QIcon>().isNull()) return false;
                    if (places->visualRect(place).height() < places->sizeHintForIndex(place).height())
                        return false;
                }
                return true;
            };
            // The rows may get their height after the dialog appears, so the condition is tried
            // for up to five seconds.
            EXPECT_TRUE(QTest::qWaitFor(rowsFitIcons, 5'000))
                << "rows of " << places->visualRect(places->model()->index(1, 0)).height() << " px for "
                << places->sizeHintForIndex(places->model()->index(1, 0)).height();
            dialog.reject();
        });
        EXPECT_EQ(dialogs.show(request), std::nullopt);
        EXPECT_TRUE(driver.ran);
    }
}

TEST_F(ModuleFileDialogsTest, TheControlReportsACancelOnlyWhenAsked) {
    fs::create_directories(driveC() / "vantrel");
    // The control finds its dialogs through the services, so this puts the module's real ones in
    // place of the fakes.
    platform::services().fileDialogs = &dialogs;  // the fixture puts the fakes back afterwards
    platform::CommonDialog control;
    control.DialogTitle = "Pick a logo";
    control.FileName = "c:\\vantrel\\";
    DialogDriver first([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Pick a logo");
        EXPECT_EQ(fs::path(dialog.directory().absolutePath().toStdString()), driveC() / "vantrel");
        dialog.reject();
    });
    // CancelError is not set yet, so a cancel returns quietly and leaves FileName as it was.
    control.ShowOpen();
    EXPECT_EQ(control.FileName, "c:\\vantrel\\");

    control.CancelError = true;
    // The first driver stopped its timer when it acted, so it cannot act on this second dialog,
    // although it still exists.
    DialogDriver second([](QFileDialog& dialog) { dialog.reject(); });
    expectFailure([&] { control.ShowSave(); }, platform::FailureCode::CancelSelected,
                  "Cancel was selected.");
    EXPECT_TRUE(first.ran && second.ran);
}

TEST_F(ModuleFileDialogsTest, AMissingOrForeignModuleIsANumberedFailure) {
    const QString missing = QString::fromStdString((home() / "nowhere" / "comdlg32.ocx").string());
    const QString garbage = QString::fromStdString((home() / "garbage" / "comdlg32.ocx").string());
    writeFile(garbage.toStdString(), "MZ this is no library");
    struct Case {
        QString module;
        platform::FailureCode code;
        QString mentioned;
    };
    // Three ways to fail: no file, a file that is not a library, and a library that loads but is
    // another component's. The last two share a code and are told apart by the text.
    const Case cases[] = {
        {missing, platform::FailureCode::FileNotFound, missing},
        {garbage, platform::FailureCode::PathFileAccess, "cannot be loaded"},
        {VANTREL_FOREIGN_MODULE, platform::FailureCode::PathFileAccess, "not the common-dialog module"},
    };
    for (const Case& c : cases) {
        platform::ModuleFileDialogs broken(c.module);
        platform::ModuleColourDialogs brokenColours(c.module);
        // The second attempt shows that a failed load is reported again in the same way.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // An empty request is enough, and no driver is needed, since the failure comes before
            // there is a dialog to close.
            expectFailure([&] { broken.show({}); }, c.code, c.mentioned);
            expectFailure([&] { brokenColours.show({}); }, c.code, c.mentioned);
        }
    }
}

// Qt's own colour dialog, as the file dialogs are Qt's own, titled as on Windows.
TEST_F(ModuleFileDialogsTest, TheColourDialogStartsOnTheControlsColorAndGivesTheChosenOne) {
    platform::ModuleColourDialogs colours(kModule);
    platform::services().colourDialogs = &colours;  // the fixture puts the fakes back afterwards
    platform::CommonDialog control;
    control.Color = qRgb(0x28, 0xaa, 0xff);
    // Checks that the dialog begins with the control's colour and then picks another, so the value
    // read back can only have come from the dialog.
    ColourDialogDriver chosen([](QColorDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Color");
        EXPECT_TRUE(dialog.testOption(QColorDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog.currentColor(), QColor(0x28, 0xaa, 0xff));
        dialog.setCurrentColor(QColor(0x80, 0x00, 0x20));
        dialog.accept();
    });
    control.ShowColor();
    EXPECT_EQ(control.Color, qRgb(0x80, 0x00, 0x20));

    // The dialog opens on the colour chosen before and is cancelled. CancelError is still off, so
    // ShowColor returns without a failure.
    ColourDialogDriver cancelled([](QColorDialog& dialog) { dialog.reject(); });
    control.ShowColor();
    EXPECT_EQ(control.Color, qRgb(0x80, 0x00, 0x20)) << "a cancel keeps the colour";

    control.CancelError = true;
    // The same cancel with CancelError on becomes the failure that the file dialogs also give.
    ColourDialogDriver reported([](QColorDialog& dialog) { dialog.reject(); });
    expectFailure([&] { control.ShowColor(); }, platform::FailureCode::CancelSelected,
                  "Cancel was selected.");
    // Each driver must have met its own dialog; otherwise the expectations and answers above were
    // never carried out.
    EXPECT_TRUE(chosen.ran && cancelled.ran && reported.ran);
}

}  // namespace
