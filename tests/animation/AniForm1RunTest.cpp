// SPDX-License-Identifier: GPL-3.0-or-later
#include "AniForm1Fixture.h"
#include "FileRewrites.h"

#include "platform/settings/SettingsStore.h"
#include "vantrel/logo/bitmap/LogoBitmap.h"

#include <sys/resource.h>

#include <csignal>

using vantrel::animation::AniForm1;
using vantrel::animation::aniForm2;

namespace {

namespace fs = std::filesystem;

using AniForm1RunTest = AniForm1Fixture;

// With no picture selected, or a long path selected, the picker proposes bitmaps and Src shows
// the start of its text.
TEST_F(AniForm1RunTest, TheSourcePickerProposesBitmapsAndSrcShowsTheStartOfItsText) {
    // placeLogo writes the file under pics on the test's C drive and returns its DOS path, the
    // form in which the windows hold file names.
    const std::string longPath =
        placeLogo("a rather long name for a startup screen that does not fit the field.bmp");
    // The first pass leaves the main window's caption alone. The second sets it before the maker
    // opens, because the maker takes Src from it while opening.
    for (const bool selected : {false, true}) {
        if (selected) mainWindow()->Label1->setCaption(QString::fromStdString(longPath));
        AniForm1* maker = openMaker();
        EXPECT_EQ(maker->Src->cursorPosition(), 0) << selected;
        // The answer has to be queued before the click, since the dialog takes it while the click
        // is still being handled.
        answerDialog(std::nullopt);
        maker->Command1->click();
        // A path that Src took over from the main window does not become the proposal, unlike a
        // name picked in the dialog itself.
        EXPECT_EQ(fakes.fileDialogs.requests.back().fileName, "*.BMP") << selected;
        maker->Close->click();
        // Closing leaves the form's deletion to the event loop. Running it here clears the old
        // form away before the next pass opens another.
        platform::testing::processDeferredDeletes();
    }
}

TEST_F(AniForm1RunTest, SourcePickerTakesOnlyALogoAndKeepsTheDialogsName) {
    const std::string logo = placeLogo("logo.bmp");
    // One byte short of the 129078 that make a logo: 1078 bytes ahead of the pixels and 128000
    // from there on.
    const std::string shorter = placeLogo("short.bmp", Bytes(129077));
    AniForm1* maker = openMaker();
    // A known text, so that a cancelled or refused pick can be seen to leave Src alone.
    maker->Src->setText("Source File");

    answerDialog(std::nullopt);
    maker->Command1->click();
    ASSERT_EQ(fakes.fileDialogs.requests.size(), 1u);
    const platform::FileDialogRequest& first = fakes.fileDialogs.requests[0];
    EXPECT_EQ(first.kind, platform::FileDialogRequest::Kind::Open);
    EXPECT_EQ(first.title, "Select Source File");
    EXPECT_EQ(first.fileName, "*.BMP");
    EXPECT_EQ(first.filter, "Bitmap Files (*.BMP)|*.BMP|Logo Files (*.SYS)|*.SYS|All Files (*.*)|*.*");
    EXPECT_EQ(first.filterIndex, 1);
    EXPECT_EQ(maker->Src->text(), "Source File");

    struct Pick {
        std::string chosen;
        bool taken;
        int beeps;
    };
    // Only the file of the wrong size beeps; a missing file, a wildcard, an empty name and a
    // folder are refused silently. The logo comes last because it is the one pick that changes
    // Src.
    const Pick picks[] = {{shorter, false, 1},    {"c:\\pics\\missing.bmp", false, 0},
                          {"*.BMP", false, 0},    {"", false, 0},
                          {"c:\\pics", false, 0}, {logo, true, 0}};
    for (const Pick& pick : picks) {
        const QString before = maker->Src->text();
        // The fake counts over the whole test, so each pick is judged by the difference.
        const int beeps = fakes.beeper.count;
        answerDialog(QString::fromStdString(pick.chosen));
        maker->Command1->click();
        EXPECT_EQ(maker->Src->text(), pick.taken ? QString::fromStdString(pick.chosen) : before)
            << pick.chosen;
        EXPECT_EQ(fakes.beeper.count - beeps, pick.beeps) << pick.chosen;
    }

    answerDialog(std::nullopt);
    maker->Command1->click();  // the source is no longer the prompt: the dialog keeps its name
    EXPECT_EQ(fakes.fileDialogs.requests.back().fileName, QString::fromStdString(logo));
    // A refusal by the picker is at most a beep; the warning box belongs to Run and Test.
    EXPECT_TRUE(fakes.messageBoxes.texts.empty());
}

TEST_F(AniForm1RunTest, TargetPickerSuggestsTheSourceEndingInSys) {
    AniForm1* maker = openMaker();
    struct Case {
        const char* source;
        const char* suggested;
    };
    // The suggestion swaps the last three characters of Src for "sys", whatever they are:
    // FLOWER.BMP gives FLOWER.sys and "abc" gives just "sys". Fewer than three characters, or one
    // of the two prompt texts, give "*.SYS" instead.
    for (const Case c :
         {Case{"Source File", "*.SYS"}, Case{"C:\\PICS\\FLOWER.BMP", "C:\\PICS\\FLOWER.sys"},
          Case{"abc", "sys"}, Case{"ab", "*.SYS"}, Case{"", "*.SYS"},
          Case{"Select A Bitmap &Or Drag It To The Space Above.", "*.SYS"}}) {
        maker->Src->setText(QString::fromLatin1(c.source));
        answerDialog(std::nullopt);
        maker->Command2->click();
        const platform::FileDialogRequest& request = fakes.fileDialogs.requests.back();
        EXPECT_EQ(request.kind, platform::FileDialogRequest::Kind::Save);
        EXPECT_EQ(request.title, "Select Target File");
        EXPECT_EQ(request.fileName, c.suggested) << c.source;
        EXPECT_EQ(request.filter,
                  "Logo Files (*.SYS)|*.SYS|Bitmap Files (*.BMP)|*.BMP|All Files (*.*)|*.*");
        EXPECT_EQ(request.filterIndex, 1);
        EXPECT_EQ(maker->Targ->text(), c.suggested) << "a cancel puts the suggestion into Targ";
    }
    EXPECT_EQ(fakes.beeper.count, 0);
}

TEST_F(AniForm1RunTest, TargetPickerRefusesTheSourceItselfButNotAnotherCase) {
    AniForm1* maker = openMaker();
    maker->Src->setText("c:\\pics\\logo.bmp");
    maker->Targ->setText("c:\\pics\\old.sys");
    // The same spelling as Src is refused with a beep, and Targ keeps its old text.
    answerDialog(QStringLiteral("c:\\pics\\logo.bmp"));
    maker->Command2->click();
    EXPECT_EQ(fakes.beeper.count, 1);
    EXPECT_EQ(maker->Targ->text(), "c:\\pics\\old.sys");

    // The comparison is exact, so the same path in capitals is accepted and the beep count stays
    // at 1.
    answerDialog(QStringLiteral("C:\\PICS\\LOGO.BMP"));
    maker->Command2->click();
    EXPECT_EQ(fakes.beeper.count, 1);
    EXPECT_EQ(maker->Targ->text(), "C:\\PICS\\LOGO.BMP");
}

TEST_F(AniForm1RunTest, RunAndTestRefuseASourceThatIsNoLogo) {
    // One byte over the size of a logo, despite the file's name: the size must match exactly, not
    // merely suffice.
    placeLogo("short.bmp", Bytes(129079));
    // A folder with a bitmap's name, for the case where the path exists but is no file.
    fs::create_directories(driveC() / "folder.bmp");
    AniForm1* maker = openMaker();
    maker->Targ->setText("c:\\pics\\out.sys");
    for (const char* source :
         {"Source File", "c:\\pics\\short.bmp", "c:\\folder.bmp", "c:\\pics\\none.bmp", ""}) {
        for (QPushButton* action : {maker->Command3, maker->Command4}) {
            maker->Src->setText(QString::fromLatin1(source));
            const int beeps = fakes.beeper.count;
            action->click();
            EXPECT_EQ(fakes.beeper.count, beeps + 1) << source;
            EXPECT_TRUE(warned()) << source;
            // A refused source leaves Run enabled, whereas a failed write disables it until the
            // form is loaded again.
            EXPECT_TRUE(maker->Command3->isEnabled()) << source;
        }
    }
    // Checked after all the passes: no refusal may have written a target, opened the viewer,
    // stored a setting or closed the maker.
    EXPECT_FALSE(fs::exists(driveC() / "pics/out.sys"));
    EXPECT_FALSE(platform::forms().isOpen<aniForm2>());
    EXPECT_EQ(stored("Source"), "<absent>");
    EXPECT_TRUE(platform::forms().isOpen<AniForm1>());
}

TEST_F(AniForm1RunTest, RunWritesTheTargetAndHandsItToTheMainWindow) {
    const std::string source = placeLogo("logo.bmp");
    mainWindow()->Label1->setCaption(QString::fromStdString(source));
    AniForm1* maker = openMaker();
    EXPECT_EQ(maker->Src->text(), QString::fromStdString(source));
    maker->Targ->setText("c:\\pics\\logo.sys");
    maker->Spin->setValue(240);
    platform::setCheckValue(maker->Check1, 1);
    // Emptied here so that the check after the click sees only what Run itself reports.
    fakes.messageBoxes.texts.clear();

    // Created just before the click, so that it covers the storing of all four settings and
    // nothing from the setup.
    FileRewrites rewrites(platform::SettingsStore::forUser().file());
    maker->Command3->click();
    EXPECT_EQ(rewrites.count(), 1) << "the settings go in one rewrite";
    EXPECT_FALSE(platform::forms().isOpen<AniForm1>());
    EXPECT_EQ(mainWindow()->Label1->caption(), "c:\\pics\\logo.sys");
    EXPECT_TRUE(fakes.messageBoxes.texts.empty());
    EXPECT_EQ(fakes.beeper.count, 0);

    // Bytes 50 and 51 take the starting entry, low byte first, so 240 gives 240 and 0. From byte
    // 1078 on, flip mirrors the values from 240 to 255: 240 becomes 255, 241 becomes 254, and
    // anything below 240 stays.
    Bytes expected = sampleLogo();
    expected[50] = 240;
    expected[51] = 0;
    vantrel::logo::flip(std::span(expected).subspan(1078), 240);
    EXPECT_EQ(readBytes(driveC() / "pics/logo.sys"), expected);
    // With a separate target the source file must come through unchanged.
    EXPECT_EQ(readBytes(driveC() / "pics/logo.bmp"), sampleLogo());
    EXPECT_EQ(stored("Source"), source);
    EXPECT_EQ(stored("Target"), "c:\\pics\\logo.sys");
    EXPECT_EQ(stored("Starting Entry"), "240");
    EXPECT_EQ(stored("Reverse Palette"), "1");

    platform::testing::processDeferredDeletes();
    AniForm1* again = openMaker();
    // Run made the target the main window's selection, so the reopened maker has the same path as
    // source and target.
    EXPECT_EQ(again->Src->text(), "c:\\pics\\logo.sys");
    EXPECT_EQ(again->Targ->text(), "c:\\pics\\logo.sys");
    EXPECT_EQ(again->Spin->value(), 240);
    EXPECT_EQ(again->Strt->text(), " 240");
    EXPECT_EQ(platform::checkValue(again->Check1), 1);

    // Mirroring twice gives the original values, as 240 goes to 255 and back to 240. Only the
    // starting entry in byte 50 still differs from the sample.
    again->Command3->click();  // in place, reversed again: the pixels come back
    Bytes restored = sampleLogo();
    restored[50] = 240;
    EXPECT_EQ(readBytes(driveC() / "pics/logo.sys"), restored);
}

// Writes fail with EFBIG beyond `bytes`, as on a full disk, while it lives.
class FileSizeLimit {
public:
    // The default action of SIGXFSZ ends the process. It has to be ignored before the limit is
    // set, so that an oversized write returns an error instead.
    explicit FileSizeLimit(rlim_t bytes) : oldHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may
        // raise the soft one again without privileges.
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // The limit goes first and the handler second; the other way round, a write in between could
    // still raise the signal.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int);
};

TEST_F(AniForm1RunTest, RunToATargetThatCannotBeWrittenShowsTheFailureAndStaysDisabledUntilReloaded) {
    const std::string source = placeLogo("logo.bmp");
    // A folder with something in it occupies the target's name, so that the test can also check
    // that its contents survive.
    fs::create_directories(driveC() / "pics/taken.sys/inside");
    struct Case {
        const char* target;
        int number;
        bool diskFull;
    };
    // A missing folder and a file used as a folder both give 76, a folder in the target's place
    // gives 75, and a write cut off by the size limit gives 61.
    for (const Case c :
         {Case{"c:\\nowhere\\out.sys", 76, false}, Case{"c:\\pics\\logo.bmp\\out.sys", 76, false},
          Case{"c:\\pics\\taken.sys", 75, false}, Case{"c:\\pics\\full.sys", 61, true}}) {
        AniForm1* maker = openMaker();
        maker->Src->setText(QString::fromStdString(source));
        maker->Targ->setText(QString::fromLatin1(c.target));
        {
            // The limit holds only inside this block, so the checks below run without it. At 65536
            // bytes it lets about half of the 129078 through, which makes the write fail midway.
            std::optional<FileSizeLimit> full;
            if (c.diskFull) full.emplace(64 * 1024);
            maker->Command3->click();
        }
        EXPECT_TRUE(failedWith(c.number, c.target));
        EXPECT_FALSE(warned()) << c.target;
        EXPECT_TRUE(platform::forms().isOpen<AniForm1>()) << c.target;
        EXPECT_FALSE(maker->Command3->isEnabled()) << c.target;
        EXPECT_EQ(maker->Targ->text(), c.target);
        EXPECT_EQ(stored("Target"), "<absent>") << "no setting is written";
        maker->Close->click();
        platform::testing::processDeferredDeletes();
    }
    EXPECT_TRUE(fs::is_directory(driveC() / "pics/taken.sys/inside"));
    // The part written before the limit struck must not be left under the target's name.
    EXPECT_FALSE(fs::exists(driveC() / "pics/full.sys"));
    EXPECT_EQ(readBytes(driveC() / "pics/logo.bmp"), sampleLogo());

    AniForm1* reloaded = openMaker();
    EXPECT_TRUE(reloaded->Command3->isEnabled());
    reloaded->Src->setText(QString::fromStdString(source));
    reloaded->Targ->setText("c:\\pics\\out.sys");
    reloaded->Command3->click();
    EXPECT_FALSE(platform::forms().isOpen<AniForm1>());
    EXPECT_TRUE(fs::exists(driveC() / "pics/out.sys"));
}

TEST_F(AniForm1RunTest, TargetTextIsUsedAsItStands) {
    const std::string source = placeLogo("logo.bmp");
    const fs::path before = fs::current_path();
    // Targ still holds its design text, a relative name, so the file lands in the current
    // directory. That is moved to the test's home for the click and put back straight after it.
    fs::current_path(home());
    AniForm1* maker = openMaker();
    maker->Src->setText(QString::fromStdString(source));
    maker->Command3->click();
    fs::current_path(before);
    EXPECT_EQ(fs::file_size(home() / "Target File"), 129078u);
}

}  // namespace
