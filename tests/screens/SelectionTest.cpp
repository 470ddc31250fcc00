// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreensFixture.h"

#include "platform/comdlg/ModuleFileDialogs.h"
#include "platform/base/Failure.h"
#include "vantrel/logo/reading/PictureReading.h"
#include "vantrel/shell/OpenDlg.h"

#include <gmock/gmock.h>

#include <QUrl>

#include <functional>
#include <utility>

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;
using vantrel::shell::OpenDlg;

namespace {

// The tests choose a logo file through the fake dialog, a drop or a direct call of the main
// window, then compare what the window shows with what a Change button copies. The fixture
// supplies a sandbox drive and fakes that record dialog requests, messages and beeps. These
// records add up within a test, so a loop that checks them clears them before each pass. A file
// counts as selected when the label, the preview and the buttons all follow it, and a click on
// chstart then puts its bytes at startupScreen().
const QString kSizeWarning = QStringLiteral(
    "Warning the file you selected may not be the correct size.  However it may still work.  "
    "See help for more info.");
// The label's caption before a file is chosen, so finding it again proves that nothing was
// selected. caption() keeps the "&", while text() returns the prompt without it.
const QString kPrompt = QStringLiteral("Select A Bitmap &Or Drag It To The Space Above.");

// The refusal's first words, before the reason.
MATCHER_P(RefusesAsUnreadable, path, "") {
    // The match ends at the blank line, so the reason that follows may be worded in any way. The
    // path must be given as the label would show it, not as the host path.
    return arg.startsWith(QStringLiteral("The file %1 cannot be read as a picture.\n\n").arg(path));
}

// As the main window reads it for its preview.
bool readerReads(const QString& path) {
    // Only platform::Failure counts as a refusal; an exception of another type leaves the function
    // and fails the test.
    try {
        vantrel::logo::readPictureToShow(path.toStdString(), {305, 233});
        return true;
    } catch (const platform::Failure&) {
        return false;
    }
}

using SelectionTest = ScreensFixture;

TEST_F(SelectionTest, TheDialogAsksForBitmapsAndALogoIsSelectedWithoutAWord) {
    const fs::path logo = writeSelection("logo.bmp", logoBitmap(kSelectedColour));
    chooseInDialog(text(logo));

    ASSERT_EQ(fakes.fileDialogs.requests.size(), 1u);
    const platform::FileDialogRequest& request = fakes.fileDialogs.requests[0];
    EXPECT_EQ(request.kind, platform::FileDialogRequest::Kind::Open);
    // A filter is a row of description and pattern pairs split by "|". Only the first pair is
    // fixed here, so entries can be added behind it.
    EXPECT_TRUE(request.filter.startsWith("Bitmaps (*.bmp;*.sys)|*.bmp;*.sys|"))
        << request.filter.toStdString();
    // Filter entries count from 1, so this preselects the bitmaps.
    EXPECT_EQ(request.filterIndex, 1);
    EXPECT_EQ(request.fileName, "*.bmp;*.sys");
    EXPECT_EQ(request.title, "");

    EXPECT_EQ(main->Label1->caption(), shownPath(logo));
    EXPECT_EQ(previewColour(), kSelectedColour);
    EXPECT_TRUE(changeButtonsEnabled());
    // A file of the expected length brings neither the size warning nor its beep.
    EXPECT_THAT(messages(), IsEmpty());
    EXPECT_EQ(fakes.beeper.count, 0);

    // The dialog's properties live on a form of their own, which must exist after the first
    // request yet stay hidden.
    OpenDlg* holder = platform::forms().find<OpenDlg>();
    ASSERT_NE(holder, nullptr);
    EXPECT_FALSE(holder->isVisible());
    EXPECT_EQ(holder->windowTitle(), "Open File");

    // The button asks the same, with every property set again, through the same holder.
    holder->CMDialog1.FileName = QStringLiteral("left over");
    // Both leftovers differ from the defaults, so they would turn up in the second request if the
    // button did not set the properties again.
    holder->CMDialog1.FilterIndex = 3;
    // The answer has to be queued before the click, because the click itself runs the dialog to
    // its end.
    fakes.fileDialogs.answers.emplace_back(text(logo));
    main->Get_File_Path->click();
    ASSERT_EQ(fakes.fileDialogs.requests.size(), 2u);
    EXPECT_EQ(fakes.fileDialogs.requests[1].fileName, "*.bmp;*.sys");
    EXPECT_EQ(fakes.fileDialogs.requests[1].filterIndex, 1);
    EXPECT_EQ(platform::forms().find<OpenDlg>(), holder);
}

// The prompt's "&" marks its access key; a path's is part of a name. A path too long for the label
// keeps its file's name whole and gives up the middle of its folders; the tip shows it whole.
TEST_F(SelectionTest, ThePathLabelKeepsTheFilesNameInSightAndTipsTheWholePath) {
    EXPECT_EQ(main->Label1->text(), "Select A Bitmap Or Drag It To The Space Above.");
    EXPECT_TRUE(main->Label1->toolTip().isEmpty());
    writeFile(driveC() / "R&D.bmp", logoBitmap(kSelectedColour));
    chooseInDialog("c:\\R&D.bmp");
    EXPECT_EQ(main->Label1->text(), "c:\\R&D.bmp");
    EXPECT_TRUE(main->Label1->toolTip().isEmpty()) << "a path shown whole needs no tip";

    struct Case {
        const char* what;
        QString path;
        QString shownEnd;  // what the label shows at its end
    };
    // The first path has 3 + 12 * 9 + 7 = 118 characters, so its folders must give way. In the
    // last case the name alone has 124 characters, so just its tail can be asked for.
    const Case cases[] = {
        {"long folders", "c:\\" + QStringLiteral("pictures\\").repeated(12) + "R&D.bmp", "\\R&D.bmp"},
        {"a long folder", "z:\\home\\" + QString(120, u'f') + "\\holiday photo.bmp",
         "\\holiday photo.bmp"},
        {"a name too long for the label", "c:\\pics\\" + QString(120, u'n') + ".bmp", "nnn.bmp"},
    };
    const QFontMetrics metrics(main->Label1->font());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The caption is set directly, so these paths need no files behind them.
        main->Label1->setCaption(c.path);
        const QString shown = main->Label1->text();
        EXPECT_LE(metrics.horizontalAdvance(shown), main->Label1->contentsRect().width());
        // The first three characters are the drive and its root, such as "c:\", and they survive
        // the shortening.
        EXPECT_TRUE(shown.startsWith(c.path.left(3))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(c.shownEnd)) << shown.toStdString();
        EXPECT_TRUE(shown.contains(u'\u2026')) << shown.toStdString();
        EXPECT_EQ(main->Label1->toolTip(), c.path);
    }
}

TEST_F(SelectionTest, OnlyTheLengthIsCompared) {
    const std::string logo = logoBitmap(kSelectedColour);
    struct Case {
        const char* what;
        std::string bytes;
        bool warns;
    };
    // The last case shows that size and depth play no part: 54 bytes of headers and 128 * 336 * 3
    // = 129024 bytes of pixels make 129078, the length that passes without a warning.
    const Case cases[] = {
        {"one byte short", logo.substr(0, logo.size() - 1), true},
        {"one byte long", logo + '\0', true},
        {"a smaller palette", bitmapFile(320, 400, 8, 16, kSelectedColour), true},
        {"129078 bytes of another size and depth", bitmapFile(128, 336, 24, 0, kSelectedColour), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = writeSelection("picture.sys", c.bytes);
        fakes.messageBoxes.texts.clear();
        fakes.beeper.count = 0;
        // The cases share one colour and one file name, so a preview left from the pass before
        // would satisfy the colour check.
        main->open->setPicture({});
        chooseInDialog(text(file));
        EXPECT_EQ(main->Label1->caption(), shownPath(file));
        EXPECT_EQ(previewColour(), kSelectedColour);
        EXPECT_TRUE(changeButtonsEnabled());
        EXPECT_EQ(fakes.beeper.count, c.warns ? 1 : 0);
        if (c.warns)
            EXPECT_THAT(messages(), ElementsAre(kSizeWarning));
        else
            EXPECT_THAT(messages(), IsEmpty());
        // A warned file is still copied as it stands, even the one that is a byte short; nothing
        // is padded, cut or converted.
        main->chstart->click();
        EXPECT_TRUE(holds(startupScreen(), c.bytes));
    }
}

// The dialog answers with a host path; the label shows it on the drive that holds it, short
// enough that the file's name is seen, and "&" as it is.
TEST_F(SelectionTest, AChosenFileIsShownAsADosPathOnItsDrive) {
    const fs::path file = driveC() / "pics" / "R&D.bmp";
    writeFile(file, logoBitmap(kSelectedColour));
    chooseInDialog(text(file));
    EXPECT_EQ(main->Label1->caption(), "c:\\pics\\R&D.bmp");
    EXPECT_TRUE(main->Label1->text().contains("R&D.bmp")) << main->Label1->text().toStdString();
    EXPECT_EQ(previewColour(), kSelectedColour);
    // The label holds a DOS path, yet the copy must still find the host file behind it.
    main->chstart->click();
    EXPECT_TRUE(holds(startupScreen(), logoBitmap(kSelectedColour)));
}

// The dialog, a drop, and what the logo maker's Save and the command line hand over: each is shown
// as a DOS path on its drive. A name with a backslash has no DOS path (it would read back as two
// names): its host path is shown, and it is the file that Change copies.
TEST_F(SelectionTest, AFileIsShownAsADosPathHoweverItIsNamed) {
    const fs::path onC = driveC() / "pics" / "R&D.bmp";
    const fs::path outside = writeSelection("photo.bmp", logoBitmap(kSelectedColour));
    const fs::path slashed = writeSelection("a\\b.bmp", logoBitmap(kSelectedColour));
    writeFile(onC, logoBitmap(kSelectedColour));
    // The decoy has another colour. If the backslash were taken as a folder separator, Change
    // would copy this file and the byte check would fail.
    writeFile(home() / "pictures" / "a" / "b.bmp", logoBitmap(kStartupColour));  // what z: would read
    struct Road {
        const char* what;
        std::function<void(const QString&)> choose;
    };
    const Road roads[] = {
        {"dialog", [this](const QString& path) { chooseInDialog(path); }},
        {"drop", [this](const QString& path) { dropFiles({path}); }},
        {"another window", [this](const QString& path) { main->selectPath(path); }},
    };
    // Each file is paired with its expected caption. The slashed one expects its host path
    // unchanged.
    const std::pair<fs::path, QString> files[] = {
        {onC, QStringLiteral("c:\\pics\\R&D.bmp")},
        {outside, shownPath(outside)},
        {slashed, text(slashed)},
    };
    // The expected caption comes from the same conversion that the fixture uses, so this check
    // pins down independently that a file outside the C: folder appears on z:.
    ASSERT_TRUE(files[1].second.startsWith("z:\\")) << files[1].second.toStdString();
    for (const Road& road : roads) {
        for (const auto& [file, shown] : files) {
            SCOPED_TRACE(std::string(road.what) + " " + file.string());
            // The three files hold the same bytes, so a copy left by the pass before would hide a
            // Change that did nothing.
            fs::remove(startupScreen());
            road.choose(text(file));
            EXPECT_EQ(main->Label1->caption(), shown);
            main->chstart->click();
            EXPECT_TRUE(holds(startupScreen(), logoBitmap(kSelectedColour)));
        }
    }
    EXPECT_THAT(messages(), IsEmpty());
}

TEST_F(SelectionTest, CancelKeepsTheEarlierSelection) {
    const fs::path logo = writeSelection("logo.bmp", logoBitmap(kSelectedColour));
    chooseInDialog(text(logo));
    // Change disables its own button until the next selection. A cancel that wrongly selected the
    // file again would enable it, which the check below would catch.
    main->chstart->click();
    cancelDialog();
    EXPECT_EQ(main->Label1->caption(), shownPath(logo));
    EXPECT_EQ(previewColour(), kSelectedColour);
    EXPECT_FALSE(main->chstart->isEnabled());
    EXPECT_TRUE(main->chshut->isEnabled());
    EXPECT_THAT(messages(), IsEmpty());
}

TEST_F(SelectionTest, AMissingDialogModuleIsReportedAndChangesNothing) {
    const QString module = text(home() / "program" / "comdlg32.ocx");
    platform::ModuleFileDialogs missing(module);
    // The service now points to a local object, so it must be put back before anything opens a
    // dialog after this test.
    platform::services().fileDialogs = &missing;  // the fixture puts the fakes back afterwards
    // The menu item is triggered directly, because chooseInDialog works with the fake dialogs that
    // were just replaced.
    main->Openf->trigger();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(messages()[0].startsWith("Run-time error '53':")) << messages()[0].toStdString();
    EXPECT_TRUE(messages()[0].contains(module));
    EXPECT_EQ(main->Label1->caption(), kPrompt);
}

// The user is told why, and the refused file never becomes the selection: the label, the preview
// and the buttons keep the last pick, which is what a Change then copies.
TEST_F(SelectionTest, AChosenFileTheLoaderCannotReadIsRefusedAndTheLastPickStays) {
    // One file exists but holds no picture, despite its extension; the other is never created,
    // like a name typed into the dialog. Both must end in the same refusal.
    const fs::path notAPicture = writeSelection("notes.bmp", "these are words, not pixels");
    const fs::path typed = home() / "pictures" / "typed name.xyz";
    for (const fs::path& file : {notAPicture, typed}) {
        fakes.messageBoxes.texts.clear();
        chooseInDialog(text(file));
        EXPECT_EQ(main->Label1->caption(), kPrompt);
        EXPECT_TRUE(main->open->picture().isNull());
        EXPECT_FALSE(main->chstart->isEnabled());
        EXPECT_FALSE(main->ebitmap->isEnabled());
        // The beep belongs to the size warning; a refusal shows its message without one.
        EXPECT_EQ(fakes.beeper.count, 0);
        EXPECT_THAT(messages(), ElementsAre(RefusesAsUnreadable(shownPath(file))));
    }
    const fs::path logo = writeSelection("logo.bmp", logoBitmap(kSelectedColour));
    chooseInDialog(text(logo));
    // Using one Change button first leaves the buttons in different states, so a refusal that
    // reset them all would be noticed.
    main->choff->click();
    chooseInDialog(text(notAPicture));
    EXPECT_EQ(main->Label1->caption(), shownPath(logo));
    EXPECT_EQ(previewColour(), kSelectedColour);
    EXPECT_TRUE(main->chstart->isEnabled());
    EXPECT_FALSE(main->choff->isEnabled()) << "the buttons keep their states";
    main->chstart->click();
    EXPECT_TRUE(holds(startupScreen(), logoBitmap(kSelectedColour)));
}

TEST_F(SelectionTest, TheLoaderTakesSidesUpTo32767PixelsAndRefusesLongerOnes) {
    struct Case {
        int width;
        int height;
        bool read;
    };
    for (const Case c :
         {Case{32767, 1, true}, Case{1, 32767, true}, Case{32768, 1, false}, Case{1, 32768, false}}) {
        // One bit per pixel keeps these long pictures small: a row of 32768 pixels takes 4096
        // bytes.
        QImage picture(c.width, c.height, QImage::Format_Mono);
        picture.fill(1);
        const fs::path file =
            home() / ("side-" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".bmp");
        // The test must stop if saving fails, since a file that was never written would be refused
        // too and would seem to confirm the 32768 cases.
        ASSERT_TRUE(picture.save(text(file), "BMP"));
        EXPECT_EQ(readerReads(text(file)), c.read) << c.width << " x " << c.height;
    }
}

TEST_F(SelectionTest, SelectingTheSameFileAgainReloadsIt) {
    const fs::path logo = writeSelection("logo.bmp", logoBitmap(kSelectedColour));
    chooseInDialog(text(logo));
    main->chstart->click();
    // The path stays the same and only the content changes, so a selection that compared paths and
    // skipped the reading would keep the old colour.
    writeFile(logo, logoBitmap(kStartupColour));  // edited outside
    chooseInDialog(text(logo));
    EXPECT_EQ(previewColour(), kStartupColour);
    EXPECT_TRUE(main->chstart->isEnabled());
}

TEST_F(SelectionTest, ADropSelectsTheFirstReadableFileAndIgnoresEverythingElse) {
    const fs::path first = writeSelection("first.bmp", logoBitmap(kSelectedColour));
    const fs::path second = writeSelection("second.bmp", logoBitmap(kStartupColour));
    const fs::path words = writeSelection("words.bmp", "not a picture");

    // Only the first file of a drop is considered: the readable one behind the unreadable one is
    // not taken, as the unchanged prompt below shows.
    dropFiles({text(words), text(first)});
    auto* plainText = new QMimeData;
    plainText->setText(text(first));
    drop(plainText);
    auto* remote = new QMimeData;
    // This URL names no local file, so the drop has nothing to select.
    remote->setUrls({QUrl(QStringLiteral("https://example.org/logo.bmp"))});
    drop(remote);
    dropFiles({text(home() / "pictures" / "gone.bmp")});
    EXPECT_EQ(main->Label1->caption(), kPrompt);
    EXPECT_TRUE(main->open->picture().isNull());
    EXPECT_FALSE(main->chstart->isEnabled());

    dropFiles({text(first), text(second), text(words)});
    EXPECT_EQ(main->Label1->caption(), shownPath(first));
    EXPECT_EQ(previewColour(), kSelectedColour);
    EXPECT_TRUE(changeButtonsEnabled());
    // Unlike the dialog, a drop refuses without a message, so the list stays empty even after the
    // unreadable and missing files above.
    EXPECT_THAT(messages(), IsEmpty());

    dropFiles({text(words)});
    EXPECT_EQ(main->Label1->caption(), shownPath(first));
    EXPECT_EQ(previewColour(), kSelectedColour);
    EXPECT_THAT(messages(), IsEmpty());
    main->chstart->click();
    EXPECT_TRUE(holds(startupScreen(), logoBitmap(kSelectedColour)));
}

// Good, questionable and bad bitmaps: each one is shown or refused, never a crash or a hang.
TEST_F(SelectionTest, EveryBitmapOfTheSuiteIsShownOrRefusedThroughDropAndDialog) {
    const fs::path suite = fs::path(VANTREL_TEST_DATA_DIR) / "bmpsuite";
    int read = 0;
    int refused = 0;
    for (const char* folder : {"g", "q", "b"}) {
        std::vector<fs::path> files;
        // Directory iteration has no fixed order, so the files are sorted to make each run go
        // through them alike.
        for (const auto& entry : fs::directory_iterator(suite / folder)) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            SCOPED_TRACE(file.string());
            const QString path = text(file);
            // The reader's own verdict is the yardstick: the window must show exactly the files
            // that it accepts. Only those in "g" have to be readable; the other two folders may go
            // either way.
            const bool readable = readerReads(path);
            if (std::string(folder) == "g") {
                EXPECT_TRUE(readable) << "a good bitmap is shown";
            }
            (readable ? read : refused) += 1;

            // A refused file leaves the earlier selection in place, so without this reset the
            // label would still name the file of the pass before.
            main->Label1->setCaption(kPrompt);
            main->open->setPicture({});
            fakes.messageBoxes.texts.clear();
            dropFiles({path});
            EXPECT_EQ(main->Label1->caption(), readable ? shownPath(file) : kPrompt);
            EXPECT_EQ(main->open->picture().isNull(), !readable);
            EXPECT_EQ(messages().size(), readable ? 1u : 0u) << "the size warning only";

            fakes.messageBoxes.texts.clear();
            main->open->setPicture({});
            chooseInDialog(path);
            // For an unreadable file the prompt is still there from the refused drop, and the
            // dialog must leave it alone while it explains the refusal.
            EXPECT_EQ(main->Label1->caption(), readable ? shownPath(path.toStdString()) : kPrompt);
            if (readable)
                EXPECT_THAT(messages(), ElementsAre(kSizeWarning));
            else
                EXPECT_THAT(messages(), ElementsAre(RefusesAsUnreadable(shownPath(path.toStdString()))));
        }
    }
    // These lower bounds, at least 28 read and 6 refused, keep the test from passing on nearly
    // empty folders or on a reader that gives one answer to everything.
    EXPECT_GT(read, 27);
    EXPECT_GT(refused, 5);
    EXPECT_FALSE(readerReads(text(suite / "b" / "reallybig.bmp")));
}

}  // namespace
