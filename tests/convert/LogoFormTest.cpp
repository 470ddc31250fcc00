// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileRewrites.h"
#include "LogoFormFixture.h"

#include "platform/forms/PathBox.h"
#include "platform/settings/SettingsStore.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using vantrel::convert::ConversionWorker;

namespace {

namespace fs = std::filesystem;

// The photo selected in the main window has to reach Src without any typing, and its conversion
// has to finish without a further choice, which is why Save is already enabled here.
TEST_F(LogoFormTest, OpensFromTheLastToolsItemWithTheMainWindowsSelection) {
    EXPECT_EQ(mainWindow()->Tools->actions().constLast()->text(), "Make Logo From &Picture...");
    LogoForm* form = openOnPhoto();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Src->text(), "c:\\pics\\photo.png");
    EXPECT_TRUE(form->Save->isEnabled());
    const QImage preview = previewOf(form);
    // Cross-multiplying keeps the ratio exact in whole numbers, where a division would round. A
    // 320 by 240 preview gives 960 on both sides, while 320 by 200 would give 960 against 800.
    EXPECT_EQ(preview.width() * 3, preview.height() * 4);  // as the 4:3 screen shows it
    EXPECT_TRUE(fakes.messageBoxes.texts.empty());
}

// An empty source is a normal state and not a failure: the form opens with a null picture, and
// Save stays disabled until there is something to write.
TEST_F(LogoFormTest, WithoutASelectionThereIsNothingToSave) {
    LogoForm* form = openFromToolsMenu();
    EXPECT_TRUE(form->Src->text().isEmpty());
    EXPECT_FALSE(form->Save->isEnabled());
    EXPECT_TRUE(form->Preview->picture().isNull());
}

TEST_F(LogoFormTest, SaveWritesTheLogoWhereAskedAndMakesItTheSelection) {
    LogoForm* form = openOnPhoto();
    // The answer has to be waiting before the click, because click() runs the handler, and with it
    // the dialog, before it returns.
    answerDialog(QStringLiteral("c:\\pics\\photo.sys"));
    form->Save->click();
    // An ASSERT, because the next lines index requests[0], which does not exist if no dialog was
    // asked for.
    ASSERT_EQ(fakes.fileDialogs.requests.size(), 1u);
    EXPECT_EQ(fakes.fileDialogs.requests[0].kind, platform::FileDialogRequest::Kind::Save);
    // The request itself already carries this name: the source's folder and base name with the
    // ending changed, so photo.png leads to photo.sys.
    EXPECT_EQ(fakes.fileDialogs.requests[0].fileName, "c:\\pics\\photo.sys");
    // The exact size catches a file that was cut short. If there is no file at all, file_size
    // throws, and that fails the test too.
    EXPECT_EQ(fs::file_size(driveC() / "pics" / "photo.sys"), 129078u);
    EXPECT_FALSE(platform::forms().isOpen<LogoForm>());
    // Saving ends the form and hands the new file to the main window, whose chstart button can
    // then act on it.
    EXPECT_EQ(mainWindow()->selectedPath(), "c:\\pics\\photo.sys");
    EXPECT_TRUE(mainWindow()->chstart->isEnabled());
    EXPECT_TRUE(fakes.messageBoxes.texts.empty()) << "a logo draws no size warning";
}

TEST_F(LogoFormTest, ACancelledSaveOrTheSourceAsTargetWritesNothing) {
    LogoForm* form = openOnPhoto();
    // The bytes are taken before anything is tried, so that the comparison at the end proves that
    // the source was left alone.
    const std::string photo = readFile(driveC() / "pics" / "photo.png");
    answerDialog(std::nullopt);
    form->Save->click();
    // The source is refused with the reason inside the dialog, before any question whether to
    // replace it, and the dialog stays open.
    answerDialog(QStringLiteral("C:\\PICS\\PHOTO.PNG"));
    // This second answer cancels the dialog that the refusal keeps open. One click uses up both
    // answers, so two clicks on Save make two requests and not three.
    answerDialog(std::nullopt);
    form->Save->click();
    EXPECT_EQ(fakes.fileDialogs.requests.size(), 2u);
    // The refusal is told within the dialog alone, so neither a beep nor a message box may come on
    // top of it.
    EXPECT_EQ(fakes.beeper.count, 0);
    EXPECT_TRUE(fakes.messageBoxes.texts.empty());
    EXPECT_EQ(fakes.fileDialogs.refusals,
              std::vector<QString>{
                  "C:\\PICS\\PHOTO.PNG is the picture that the logo is made from, and it is kept as it is."
                  "\n\nChoose another name for the logo."});
    EXPECT_TRUE(platform::forms().isOpen<LogoForm>());
    // A picture to make a logo from may be the source: the refusal is Save's only.
    answerDialog(QStringLiteral("c:\\pics\\photo.png"));
    form->Pick->click();
    waitForPreview(form);
    // The one refusal counted here is the earlier one from Save. Pick accepted the same path
    // without adding another.
    EXPECT_EQ(fakes.fileDialogs.refusals.size(), 1u);
    EXPECT_TRUE(form->Save->isEnabled());
    EXPECT_EQ(readFile(driveC() / "pics" / "photo.png"), photo);
    EXPECT_EQ(fs::directory_iterator(driveC() / "pics")->path().filename(), "photo.png");
}

// Both halves of the work can fail, reading the source and writing the logo. Either failure shows
// one message box with the number and the path, and leaves the form open for another try.
TEST_F(LogoFormTest, FailuresShowTheirNumberAndPath) {
    // The photo lies on the drive but is not selected, so the form starts with an empty field. The
    // path returned here is typed in later, after the missing one has failed.
    const QString photo = placePhoto("photo.png");
    LogoForm* form = openFromToolsMenu();
    focusIn(form, form->Src);
    QTest::keyClicks(form->Src, "c:\\pics\\missing.png");
    // Typing alone starts no conversion. Leaving the field with Tab is what makes the typed name
    // the source and has it read.
    QTest::keyClick(form->Src, Qt::Key_Tab);
    waitForPreview(form);
    ASSERT_EQ(fakes.messageBoxes.texts.size(), 1u);
    EXPECT_EQ(fakes.messageBoxes.texts[0],
              "Run-time error '53':\n\nFile not found: c:\\pics\\missing.png");
    EXPECT_FALSE(form->Save->isEnabled());
    EXPECT_FALSE(form->Busy->isVisibleTo(form));

    focusIn(form, form->Src);
    // With the whole text selected, the typed path replaces the missing one. Otherwise it would be
    // inserted into the old name.
    form->Src->selectAll();
    QTest::keyClicks(form->Src, photo);
    QTest::keyClick(form->Src, Qt::Key_Tab);
    waitForPreview(form);
    // The test never makes this folder. The dialog accepts the name all the same, so the failure
    // comes up only when the logo is written.
    answerDialog(QStringLiteral("c:\\nowhere\\photo.sys"));
    form->Save->click();
    ASSERT_EQ(fakes.fileDialogs.requests.size(), 1u);
    // The first text is still the one from the missing picture, so the failed save adds exactly
    // one more at index 1.
    ASSERT_EQ(fakes.messageBoxes.texts.size(), 2u);
    EXPECT_TRUE(fakes.messageBoxes.texts[1].startsWith("Run-time error '76':"))
        << fakes.messageBoxes.texts[1].toStdString();
    EXPECT_TRUE(fakes.messageBoxes.texts[1].contains("c:\\nowhere\\photo.sys"));
    EXPECT_TRUE(platform::forms().isOpen<LogoForm>());
}

// A picture that cannot be read is told once: a changed choice has no picture to convert, and
// naming the picture again reads it again.
TEST_F(LogoFormTest, AChoiceChangedAfterAFailedReadTellsTheFailureNoMore) {
    LogoForm* form = openFromToolsMenu();
    focusIn(form, form->Src);
    QTest::keyClicks(form->Src, "c:\\pics\\missing.png");
    QTest::keyClick(form->Src, Qt::Key_Enter);
    waitForPreview(form);
    ASSERT_EQ(fakes.messageBoxes.texts.size(), 1u);

    // A fit, a check box and a colour are changed in turn. Each would start a conversion if a
    // picture had been read.
    form->FitCover->click();
    form->Dither->click();
    // The colour is queued first, because the click on BackSwatch asks for it at once.
    fakes.colourDialogs.answers.emplace_back(qRgb(0x40, 0x80, 0xc0));
    form->BackSwatch->click();
    // Looked at before the wait, since a conversion that was started and had already ended would
    // not be noticed afterwards.
    EXPECT_FALSE(form->isConverting());
    EXPECT_FALSE(form->Busy->isVisibleTo(form));
    // The count is taken after this wait, so that a failure told late would be included in it.
    waitForPreview(form);
    EXPECT_EQ(fakes.messageBoxes.texts.size(), 1u);

    focusIn(form, form->Src);
    // The text has not changed since the failure. Enter alone is enough to try the file again,
    // which brings the second message.
    QTest::keyClick(form->Src, Qt::Key_Enter);
    waitForPreview(form);
    EXPECT_EQ(fakes.messageBoxes.texts.size(), 2u);
}

// Enter belongs to the field: it reads the picture again, also under the same name, and the
// default button stays unpressed.
TEST_F(LogoFormTest, EnterInTheSourceFieldReadsThePictureAndPressesNoButton) {
    const QString photo = placePhoto("photo.png");
    LogoForm* form = openFromToolsMenu();
    focusIn(form, form->Src);
    QTest::keyClicks(form->Src, photo);
    QTest::keyClick(form->Src, Qt::Key_Return);
    // Focus has not left the field, so it is the key itself that started this conversion.
    EXPECT_TRUE(form->isConverting());
    waitForPreview(form);
    EXPECT_TRUE(form->Save->isEnabled());
    const QImage first = previewOf(form);

    // The same name now holds a blue picture. A form that went by the name alone would go on
    // showing the first one and fail the comparison below.
    placePhoto("photo.png", {640, 480}, Qt::blue);
    QTest::keyClick(form->Src, Qt::Key_Enter);
    waitForPreview(form);
    EXPECT_NE(previewOf(form), first);
    // Being different from the first preview is not enough, as a wrong picture would be different
    // too. It also has to match what the present choices should give.
    EXPECT_EQ(previewOf(form), expectedPreview(form));
    // A press of Save would have left a request here, and a press of Close would have ended the
    // form.
    EXPECT_TRUE(fakes.fileDialogs.requests.empty());
    EXPECT_TRUE(fakes.messageBoxes.texts.empty());
    EXPECT_TRUE(platform::forms().isOpen<LogoForm>());
}

// The window stays with the user while the worker converts: what it shows is marked busy and
// cannot be saved, and a new name never shows the old picture.
TEST_F(LogoFormTest, WhileAConversionRunsThePreviewIsBusyAndNeverShowsAnOldPicture) {
    LogoForm* form = openOnPhoto();
    const QImage contained = previewOf(form);
    form->FitCover->click();
    // No events are processed between the click and these checks, so the form is seen in its
    // waiting state, before the result is taken in. isVisibleTo looks at Busy relative to the
    // form, whether or not the form itself is on the screen.
    EXPECT_TRUE(form->isConverting());
    EXPECT_TRUE(form->Busy->isVisibleTo(form));
    EXPECT_FALSE(form->Save->isEnabled());
    EXPECT_EQ(previewOf(form), contained) << "the same picture stays, marked busy";
    waitForPreview(form);
    EXPECT_FALSE(form->Busy->isVisibleTo(form));
    EXPECT_TRUE(form->Save->isEnabled());

    const QString wide = placePhoto("wide.png", {1280, 540}, Qt::green);
    form->Src->setText(wide);
    // setText clears the modified flag of a line edit. Setting it again makes the name count as
    // typed by the user when Tab leaves the field.
    form->Src->setModified(true);
    focusIn(form, form->Src);
    QTest::keyClick(form->Src, Qt::Key_Tab);
    EXPECT_TRUE(form->Preview->picture().isNull()) << "no old preview under the new name";
    EXPECT_TRUE(form->Busy->isVisibleTo(form));
    waitForPreview(form);
    EXPECT_EQ(previewOf(form), expectedPreview(form));

    // One more letter makes the text a different name. The preview goes at once, but nothing is
    // converted, because the name is not finished until the field is left or Enter is pressed.
    QTest::keyClicks(form->Src, "x");  // a name being typed
    EXPECT_TRUE(form->Preview->picture().isNull());
    EXPECT_FALSE(form->Save->isEnabled());
    EXPECT_FALSE(form->isConverting());
}

// Steps of the starting entry come faster than conversions: only the last one is shown.
TEST_F(LogoFormTest, OnlyTheNewestChoiceIsEverShown) {
    LogoForm* form = openOnPhoto();
    // There is no wait after this click, so the conversion it starts may still be under way when
    // the entries change. It has to give way to them as well.
    form->Animate->click();
    int shown = 0;
    QObject::connect(form->Worker, &ConversionWorker::converted, [&] { ++shown; });
    // Eleven different values are set without returning to the event loop, so each one overtakes
    // the one before. Of the eleven only the result for 210 may arrive, which makes the count 1.
    for (int entry = 200; entry <= 210; ++entry) form->Entry->setValue(entry);
    waitForPreview(form);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(previewOf(form), expectedPreview(form));
    EXPECT_EQ(form->options().band->startingEntry, 210);
}

TEST_F(LogoFormTest, APictureDroppedAnywhereOnTheWindowBecomesItsSource) {
    LogoForm* form = openOnPhoto();
    placePhoto("dropped.png", {800, 600}, Qt::yellow);
    const QString dropped = QString::fromStdString(hostPathOf("dropped.png"));
    // A drop goes to the widget under the pointer, and a line edit takes dropped text by itself.
    // Trying the form and several children shows that none of them keeps the picture from becoming
    // the source.
    for (QWidget* target : std::initializer_list<QWidget*>{form, form->Src, form->Back, form->Preview}) {
        // The name is set back in each round. Otherwise the dropped name left by the round before
        // would satisfy the check even if this drop did nothing.
        form->Src->setText("c:\\pics\\photo.png");
        ASSERT_TRUE(dropOnto(target, {QUrl::fromLocalFile(dropped)})) << target->metaObject()->className();
        EXPECT_EQ(form->Src->text(), "c:\\pics\\dropped.png");
        EXPECT_TRUE(form->Preview->picture().isNull());
        waitForPreview(form);
        EXPECT_EQ(previewOf(form), expectedPreview(form));
    }
    // A web address names no local file. The drop is turned down without a message, and the source
    // stays as it was.
    EXPECT_FALSE(dropOnto(form, {QUrl("https://example.org/picture.png")}));
    EXPECT_EQ(form->Src->text(), "c:\\pics\\dropped.png");
    EXPECT_TRUE(fakes.messageBoxes.texts.empty());
}

// A picture however named is shown as a DOS path on its drive; a long one keeps the picture's
// name in sight while the field is not being edited, and its tip shows it whole. Editing shows it
// as it is.
TEST_F(LogoFormTest, TheSourceFieldShowsThePicturesNameOnItsDrive) {
    LogoForm* form = openFromToolsMenu();
    // Sixty letters make the path longer than the field can show: 8 characters for the drive and
    // pics, 60 for this folder, 10 for holidays with its backslashes and 22 for the file name, 100
    // in all.
    const std::string folders = std::string(60, 'f') + "/holidays";
    std::filesystem::create_directories(driveC() / "pics" / folders);
    placePhoto((folders + "/sunset at the lake.png").c_str());
    const QString host = QString::fromStdString(hostPathOf((folders + "/sunset at the lake.png").c_str()));
    ASSERT_TRUE(dropOnto(form->Src, {QUrl::fromLocalFile(host)}));
    waitForPreview(form);
    const QString dos =
        QStringLiteral("c:\\pics\\") + QString(60, u'f') + "\\holidays\\sunset at the lake.png";
    // The text itself stays whole, since it is the path that gets read. Only what is displayed is
    // shortened.
    EXPECT_EQ(form->Src->text(), dos);
    EXPECT_EQ(form->Src->toolTip(), dos);
    const QString shown = platform::shortenedPath(*form->Src);
    EXPECT_TRUE(shown.startsWith("c:\\")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("\\sunset at the lake.png")) << shown.toStdString();
    // The ellipsis stands for the folders left out between the drive at the start and the file
    // name at the end.
    EXPECT_TRUE(shown.contains(u'\u2026')) << shown.toStdString();

    form->useSource(placePhoto("photo.png"));  // short enough to show whole
    waitForPreview(form);
    EXPECT_EQ(platform::shortenedPath(*form->Src), form->Src->text());
    // A tip would only repeat a path that is already shown whole, so the one from the long path
    // has to go.
    EXPECT_TRUE(form->Src->toolTip().isEmpty());
    EXPECT_TRUE(fakes.messageBoxes.texts.empty());
}

TEST_F(LogoFormTest, TheChoicesOfTheLastUseComeBack) {
    LogoForm* form = openOnPhoto();
    form->FitStretch->click();
    form->Dither->click();
    form->Animate->click();
    form->Entry->setValue(200);
    // The answers are used in order, so the red goes to the background and the green to the first
    // band, following the two clicks below.
    fakes.colourDialogs.answers = {qRgb(0x40, 0, 0), qRgb(0, 0x40, 0)};
    form->BackSwatch->click();
    form->Band1Swatch->click();
    form->Close->click();
    advance(0);
    form = openOnPhoto();
    EXPECT_TRUE(form->FitStretch->isChecked());
    EXPECT_EQ(form->Back->text(), "#400000");
    EXPECT_EQ(form->Band1->text(), "#004000");
    EXPECT_TRUE(form->Entry->isEnabled());
    const vantrel::logo::ConversionOptions options = form->options();
    EXPECT_EQ(options.fit, vantrel::logo::Fit::Stretch);
    EXPECT_EQ(options.background, qRgb(0x40, 0, 0));
    // Dither is on by default, so the single click above switched it off, and that is the state
    // that has to come back.
    EXPECT_FALSE(options.dither);
    ASSERT_TRUE(options.band);
    EXPECT_EQ(options.band->startingEntry, 200);
    EXPECT_EQ(options.band->first, qRgb(0, 0x40, 0));
    // The second band's colour was never touched, so it still has its default beside the restored
    // first one.
    EXPECT_EQ(options.band->second, qRgb(0x28, 0xaa, 0xff));
    EXPECT_EQ(previewOf(form), expectedPreview(form));
}

// Close, the close box, and the program ending from its main window keep the choices, each in one
// rewrite of the settings file.
TEST_F(LogoFormTest, TheChoicesAreKeptHoweverTheWindowGoes) {
    const std::function<void(LogoForm*)> ways[] = {
        [](LogoForm* form) { form->Close->click(); },
        [](LogoForm* form) { form->close(); },
        [](LogoForm*) {
            // Ending the forms also takes the main window. Its deferred deletion is carried out
            // before a new Form1 is shown, which the rest of this round needs for opening the logo
            // form again.
            platform::forms().end();
            platform::testing::processDeferredDeletes();
            platform::forms().show<Form1>();
        },
    };
    int entry = 100;
    for (const auto& leave : ways) {
        LogoForm* form = openOnPhoto();
        form->Animate->setChecked(true);
        // The three ways store 101, 102 and 103. A way that kept nothing would bring back the
        // number of an earlier one and be noticed.
        form->Entry->setValue(++entry);
        // Counting starts after the choices were changed and just before the form is left, so it
        // covers the leaving and the opening after it. The closing at the end of the round comes
        // after the last check.
        FileRewrites rewrites(platform::SettingsStore::forUser().file());
        leave(form);
        advance(0);
        EXPECT_EQ(rewrites.count(), 1);
        form = openOnPhoto();
        EXPECT_EQ(rewrites.count(), 1) << "opening writes nothing";
        EXPECT_EQ(form->Entry->value(), entry);
        form->Close->click();
        advance(0);
    }
}

// A value the window could not have written keeps the window's own.
TEST_F(LogoFormTest, StoredChoicesThatMeanNothingKeepTheDefaults) {
    platform::SettingsStore store = platform::SettingsStore::forUser();
    // Each value just misses what is accepted: an unknown fit, five colour digits where six are
    // needed, a 2 and a word for check boxes, an entry one past 255, and a colour that Qt knows by
    // name but that is not written as digits. They are stored before the form opens, as it takes
    // its choices from there.
    for (const auto& [key, value] :
         std::initializer_list<std::pair<const char*, const char*>>{{"Fit", "sideways"},
                                                                    {"Background", "#12345"},
                                                                    {"Dither", "2"},
                                                                    {"Animate", "yes"},
                                                                    {"Starting Entry", "256"},
                                                                    {"First Band Colour", "transparent"}})
        store.write("Zephalon Software", "Make Logo From Picture", key, value);
    LogoForm* form = openOnPhoto();
    EXPECT_TRUE(form->FitContain->isChecked());
    EXPECT_EQ(form->Back->text(), "#000000");
    EXPECT_EQ(platform::checkValue(form->Dither), 1);
    EXPECT_EQ(platform::checkValue(form->Animate), 0);
    EXPECT_EQ(form->Entry->value(), 236);
    EXPECT_EQ(form->Band1->text(), "#000C30");
}

TEST_F(LogoFormTest, TheBandCyclesInThePreviewEvery70Milliseconds) {
    LogoForm* form = openOnPhoto();
    EXPECT_FALSE(form->Timer1->isEnabled());
    EXPECT_FALSE(form->Entry->isEnabled());
    form->Animate->click();
    // Entries 246 to 255 make the run, which is ten. A short run lets the test follow one full
    // turn in few ticks.
    form->Entry->setValue(246);  // a run of ten entries
    EXPECT_FALSE(form->Timer1->isEnabled()) << "nothing cycles while the conversion runs";
    waitForPreview(form);
    ASSERT_TRUE(form->Timer1->isEnabled());
    EXPECT_EQ(form->Timer1->interval(), 70);
    EXPECT_EQ(form->options().band->startingEntry, 246);
    const QImage first = previewOf(form);
    advance(70);
    const QImage second = previewOf(form);
    EXPECT_NE(first, second);
    // The upper half has to stay the same to the pixel, because the cycling entries are used only
    // further down.
    EXPECT_EQ(first.copy(0, 0, first.width(), first.height() / 2),
              second.copy(0, 0, first.width(), first.height() / 2))
        << "only the band moves";
    // One tick has passed already, so nine more make ten. In a run of ten, every entry is then
    // back where it began.
    advance(9 * 70);
    EXPECT_EQ(previewOf(form), first) << "ten entries come round in ten ticks";
    form->Animate->click();
    EXPECT_FALSE(form->Timer1->isEnabled());
}

TEST_F(LogoFormTest, KeyboardWorksAsInAWindows95Dialog) {
    LogoForm* form = openOnPhoto();
    // Entry is disabled while Animate is off, and Tab passes over disabled widgets, so the full
    // round exists only with Animate on.
    form->Animate->click();
    focusIn(form, form->Src);
    // Save is disabled during a conversion and would be passed over too, so the round starts only
    // when the preview is ready.
    waitForPreview(form);
    // The fits take a single stop, at the one that is checked, as radio buttons of a group do. Src
    // comes last because the round has to end where it began.
    const QWidget* expected[] = {form->Pick,        form->FitContain, form->Back,        form->BackSwatch,
                                 form->Dither,      form->Animate,    form->Entry,       form->Band1,
                                 form->Band1Swatch, form->Band2,      form->Band2Swatch, form->Save,
                                 form->Close,       form->Src};
    for (const QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // An ASSERT, because after one wrong stop all the later ones would be off as well and only
        // repeat the failure.
        ASSERT_EQ(QApplication::focusWidget(), next) << next->metaObject()->className();
    }
    struct Key {
        Qt::Key key;
        QWidget* focused;
    };
    for (const Key k : {Key{Qt::Key_B, form->Back}, Key{Qt::Key_E, form->Entry},
                        Key{Qt::Key_L, form->Band1}, Key{Qt::Key_P, form->Src}}) {
        QTest::keyClick(QApplication::focusWidget(), k.key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), k.focused) << char(k.key);
    }
    // For a radio button the Alt key does more than move the focus: it also chooses the button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier);
    EXPECT_TRUE(form->FitCover->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(platform::forms().isOpen<LogoForm>());
}

}  // namespace
