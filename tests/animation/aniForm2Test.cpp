// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnimationFixture.h"

#include "platform/forms/Twips.h"

#include <QImage>

#include <sys/stat.h>

using vantrel::animation::AniForm1;
using vantrel::animation::aniForm2;

namespace {

namespace fs = std::filesystem;

using Entry = std::array<std::uint8_t, 4>;

// A palette entry is four bytes: blue, green, red and a reserved byte. The palette starts at 54,
// after the 14-byte file header and the 40-byte info header, so entry 236 lies at 54 + 944 = 998
// and entry 255 ends just before the pixels at 1078.
Entry entryOf(const Bytes& file, int entry) {
    const std::size_t at = 54 + 4 * static_cast<std::size_t>(entry);
    return {file[at], file[at + 1], file[at + 2], file[at + 3]};
}

// The colour the tests expect for a palette entry. Blue is the entry number itself, so no two
// entries share a colour: 236 gives (28, 19, 236) and 237 gives (65, 18, 237), and a turn by one
// place shows.
QRgb colourOf(int entry) { return qRgb(37 * entry % 256, 255 - entry, entry); }

// The colour shown for the bottom row's pixel x, which holds palette index x (x < 256): the
// file's first row is the picture's bottom row.
QRgb shownColour(const aniForm2* viewer, int x) {
    // The picture may be stretched, so the middle of the source pixel is scaled, not its left
    // edge. In a picture 534 wide, 236 alone would land on column 393, which still shows pixel
    // 235, while 236.5 lands on 394, inside pixel 236. The alpha byte is forced on because qRgb
    // sets it in the expected colour.
    const QImage shown = viewer->Image1->picture().toImage();
    const QPoint at(int((x + 0.5) * shown.width() / 320), shown.height() - 1);
    return shown.pixel(at) | 0xFF000000u;
}

class aniForm2Test : public AnimationFixture {
protected:
    // Opens the viewer through Test, with the maker's fields set as given.
    aniForm2* openViewer(int startingEntry = 236, int check = 0) {
        // The fields are filled before the click because the viewer reads them while it loads. The
        // result is null when no viewer opened.
        source_ = placeLogo("logo.bmp");
        AniForm1* maker = openMaker();
        maker->Src->setText(QString::fromStdString(source_));
        maker->Spin->setValue(startingEntry);
        platform::setCheckValue(maker->Check1, check);
        maker->Command4->click();
        return platform::forms().find<aniForm2>();
    }

    // 70 is the interval the load test checks on Timer1, so count is a number of ticks. The two
    // must change together.
    void tick(int count = 1) { advance(70 * count); }

    // Reads the file afresh on each call, so it shows the state after the latest tick.
    Bytes copyInTemporaryFile() const { return readBytes(onlyTemporaryFile()); }

    std::string source_;
};

TEST_F(aniForm2Test, LoadsAsAToolWindowTitledWithTheSourceAsTyped) {
    aniForm2* viewer = openViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), "c:\\pics\\logo.bmp  -  Click Image to Close");
    EXPECT_TRUE(viewer->windowFlags() & Qt::Tool);
    EXPECT_TRUE(viewer->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(viewer->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(viewer->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(viewer->client()->size(), platform::twipsSize(8040, 6015));
    EXPECT_EQ(viewer->Image1->geometry(), platform::twipsRect(0, 0, 8010, 6000));
    EXPECT_EQ(viewer->Timer1->interval(), 70);
    EXPECT_TRUE(viewer->Timer1->isEnabled());
    // No tick has passed yet, so the source's own colours are due: 0 and 100 lie below the run
    // that starts at 236, and 236 and 255 are its two ends.
    for (const int entry : {0, 100, 236, 255})
        EXPECT_EQ(shownColour(viewer, entry), colourOf(entry)) << entry;
}

TEST_F(aniForm2Test, WorksOnAPrivateCopyOfTheSource) {
    openViewer();
    const fs::path copy = onlyTemporaryFile();
    EXPECT_EQ(copy.parent_path(), home() / "tmp");
    EXPECT_TRUE(copy.filename().string().starts_with("Qyv"));
    // The word struct is needed here, since stat is also the name of the function called below.
    struct stat info {};
    ASSERT_EQ(::stat(copy.c_str(), &info), 0);
    // The mask drops the file-type bits that st_mode also carries. 0600 lets only the owner read
    // and write.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(readBytes(copy), sampleLogo());
}

// Entry i of the copy after `ticks` ticks holds the source's entry that lies `ticks` places
// further on in the run (forward) or back (reverse).
void expectTurned(const Bytes& copy, const Bytes& original, int startingEntry, int step, int ticks) {
    // The run reaches from the starting entry to 255, so 236 gives 20 entries and 255 gives one.
    const int run = 256 - startingEntry;
    ASSERT_EQ(copy.size(), original.size());
    // Outside the palette, which fills bytes 54 to 1077, the headers and the pixels must stay as
    // they were.
    for (std::size_t at = 0; at < original.size(); ++at)
        if (at < 54 || at >= 1078) {
            ASSERT_EQ(copy[at], original[at]) << "offset " << at;
        }
    for (int i = 0; i < startingEntry; ++i) ASSERT_EQ(entryOf(copy, i), entryOf(original, i)) << i;
    for (int i = startingEntry; i <= 255; ++i) {
        // The remainder keeps the sign of a negative value in C++, hence the second "+ run". With
        // a start of 236 and one tick, entry 255 forward takes (19 + 1) % 20 = 0, entry 236; entry
        // 236 in reverse takes -1 % 20 + 20 = 19, entry 255.
        const int from = startingEntry + ((i - startingEntry + step * ticks) % run + run) % run;
        ASSERT_EQ(entryOf(copy, i), entryOf(original, from)) << "entry " << i;
    }
}

TEST_F(aniForm2Test, EachTickTurnsTheRunOnlyAndAWholeTurnGivesTheSourceBack) {
    struct Case {
        int startingEntry;
        int check;
        int step;
    };
    // Check value 1 turns the run backwards; 0 and 2 both turn it forwards. A start of 1 gives the
    // longest run here, 255 entries, with only entry 0 left standing.
    for (const Case c :
         {Case{236, 0, +1}, Case{236, 1, -1}, Case{1, 0, +1}, Case{1, 1, -1}, Case{200, 2, +1}}) {
        SCOPED_TRACE(testing::Message() << "S " << c.startingEntry << ", check " << c.check);
        aniForm2* viewer = openViewer(c.startingEntry, c.check);
        ASSERT_NE(viewer, nullptr);
        int done = 0;
        for (const int ticks : {1, 2, 7}) {
            // The listed ticks are totals, so only the difference is advanced: 1, then 1, then 5.
            tick(ticks - done);
            done = ticks;
            SCOPED_TRACE(testing::Message() << ticks << " ticks");
            expectTurned(copyInTemporaryFile(), sampleLogo(), c.startingEntry, c.step, ticks);
        }
        const int run = 256 - c.startingEntry;
        // Stops one tick short of a whole turn. For a run of 20 with 7 ticks done, 12 more make
        // 19, where the copy must still differ; the next tick completes the turn.
        tick(run - done - 1);
        EXPECT_NE(copyInTemporaryFile(), sampleLogo());
        tick();
        EXPECT_EQ(copyInTemporaryFile(), sampleLogo());
        // The viewer has to be closed and its deletion carried out before the next case, or the
        // next click on the maker would keep the viewer with its old settings.
        click(viewer->Image1);
        platform::testing::processDeferredDeletes();
    }
    EXPECT_EQ(readBytes(driveC() / "pics/logo.bmp"), sampleLogo()) << "the source is never written";
}

TEST_F(aniForm2Test, ThePictureShowsTheTurnedPalette) {
    aniForm2* viewer = openViewer(236, 0);
    tick();
    // One tick forward moves each entry's colour down a place, and the last entry takes the first
    // one's. Entry 100 lies outside the run and keeps its colour.
    EXPECT_EQ(shownColour(viewer, 236), colourOf(237));
    EXPECT_EQ(shownColour(viewer, 255), colourOf(236));
    EXPECT_EQ(shownColour(viewer, 100), colourOf(100));
}

// With a start of 255 the run is a single entry, so each turn, forward or back, puts it in its own
// place.
TEST_F(aniForm2Test, StartingEntry255StandsStillBothWays) {
    for (const int check : {0, 1}) {
        aniForm2* viewer = openViewer(255, check);
        tick(5);
        EXPECT_EQ(copyInTemporaryFile(), sampleLogo()) << check;
        click(viewer->Image1);
        platform::testing::processDeferredDeletes();
    }
}

TEST_F(aniForm2Test, ASecondTestKeepsWhatTheViewerReadWhenItLoaded) {
    aniForm2* viewer = openViewer(236, 0);
    AniForm1* maker = platform::forms().find<AniForm1>();
    // These values would give a reverse turn from 100. The check below still expects one step
    // forward from 236, the values at load.
    maker->Spin->setValue(100);
    platform::setCheckValue(maker->Check1, 1);
    maker->Command4->click();
    EXPECT_EQ(platform::forms().find<aniForm2>(), viewer);
    tick();
    expectTurned(copyInTemporaryFile(), sampleLogo(), 236, +1, 1);
}

TEST_F(aniForm2Test, TheTemporaryFileGoesHoweverTheViewerCloses) {
    struct Way {
        const char* name;
        void (*close)(aniForm2*);
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer in Way.
    const Way ways[] = {
        {"click", [](aniForm2* viewer) { click(viewer->Image1); }},
        {"close box", [](aniForm2* viewer) { viewer->close(); }},
        {"end of the program", [](aniForm2*) { platform::forms().end(); }},
    };
    for (const Way& way : ways) {
        // Opening the viewer goes through the main window, so it is shown again if the previous
        // way closed it. This leaves the ways free to stand in another order.
        if (!platform::forms().isOpen<vantrel::shell::Form1>())
            platform::forms().show<vantrel::shell::Form1>();
        aniForm2* viewer = openViewer();
        ASSERT_NE(viewer, nullptr);
        tick(3);
        // Shows that there was a file to lose; without this the empty list below would prove
        // nothing.
        ASSERT_EQ(temporaryFiles().size(), 1u);
        way.close(viewer);
        EXPECT_FALSE(platform::forms().isOpen<aniForm2>()) << way.name;
        // The viewer is no longer open straight after closing, but the file is looked for only
        // once pending deletions have run.
        platform::testing::processDeferredDeletes();
        EXPECT_TRUE(temporaryFiles().empty()) << way.name;
        EXPECT_EQ(readBytes(driveC() / "pics/logo.bmp"), sampleLogo());
    }
    EXPECT_TRUE(fakes.messageBoxes.texts.empty());
}

TEST_F(aniForm2Test, ATickThatLosesItsFileStopsAndSaysSoOnce) {
    struct Loss {
        const char* name;
        void (*spoil)(const fs::path&);
    };
    // Three states a tick can meet: no file at all, a file with nothing in it, and a path that
    // exists but is no file.
    const Loss losses[] = {
        {"removed", [](const fs::path& copy) { fs::remove(copy); }},
        {"emptied", [](const fs::path& copy) { fs::resize_file(copy, 0); }},
        {"replaced by a folder",
         [](const fs::path& copy) {
             // The file must go first, as a directory cannot be created over it.
             fs::remove(copy);
             fs::create_directory(copy);
         }},
    };
    for (const Loss& loss : losses) {
        fakes.messageBoxes.texts.clear();
        aniForm2* viewer = openViewer();
        tick(2);
        // The path is noted before the loss, since the message must name it and it is needed for
        // the clean-up.
        const fs::path copy = onlyTemporaryFile();
        loss.spoil(copy);
        // Twenty ticks with a single message show that the first failure stops the timer.
        tick(20);
        ASSERT_EQ(fakes.messageBoxes.texts.size(), 1u) << loss.name;
        EXPECT_TRUE(fakes.messageBoxes.texts[0].startsWith("The animation has stopped"));
        EXPECT_TRUE(fakes.messageBoxes.texts[0].contains(QString::fromStdString(copy.string())))
            << fakes.messageBoxes.texts[0].toStdString();
        EXPECT_FALSE(viewer->Timer1->isEnabled());
        EXPECT_TRUE(platform::forms().isOpen<aniForm2>());
        click(viewer->Image1);
        EXPECT_FALSE(platform::forms().isOpen<aniForm2>()) << loss.name;
        platform::testing::processDeferredDeletes();
        // The error code keeps remove from throwing. Anything left at the path would count as a
        // temporary file in the next round.
        std::error_code ignored;
        fs::remove(copy, ignored);
    }
}

// Logo-length files whose headers claim sizes that a stretch must never take on trust.
struct ClaimedSize {
    // Also the name under which the file is placed on the sandbox drive.
    const char* file;
    std::uint32_t width;
    std::uint32_t height;
    int bits;
    // As in the header: 0 is uncompressed and 2 is run-length coding at 4 bits a pixel.
    int compression;
};
// Each size breaks the limit of 32767 on one side only, the other being 1, so width and height are
// tested apart.
constexpr ClaimedSize kAbsurdSizes[] = {
    {"wide.bmp", 2'100'000, 1, 8, 0},
    {"tall.bmp", 1, 2'700'000, 8, 0},
    {"rle4.bmp", 1, 16'777'216, 4, 2},
};

// Only header fields change; the length and the pixels remain those of the sample logo.
Bytes claimingSize(const ClaimedSize& size) {
    Bytes bytes = sampleLogo();
    // Writes the low byte first, as bitmap headers store numbers: 2'100'000 is 0x00200B20 and
    // becomes 20 0B 20 00.
    const auto put = [&bytes](std::size_t at, std::uint32_t value, int length) {
        for (int i = 0; i < length; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    put(18, size.width, 4);
    put(22, size.height, 4);
    put(28, static_cast<std::uint32_t>(size.bits), 2);
    put(30, static_cast<std::uint32_t>(size.compression), 4);
    // A 4-bit picture can have no more than 16 palette entries, so the count of colours used is
    // set to match.
    if (size.bits == 4) put(46, 16, 4);
    return bytes;
}

const QString kTooLarge = QStringLiteral(
    "The file %1 cannot be read as a picture.\n\nIt is larger than 32767 pixels on a side.");

// The viewer names the source, not its copy, as the main window does.
TEST_F(aniForm2Test, APictureClaimingAnAbsurdSizeIsRefusedAsTheMainWindowRefusesItAndLeavesNoCopy) {
    for (const ClaimedSize& size : kAbsurdSizes) {
        SCOPED_TRACE(size.file);
        fakes.messageBoxes.texts.clear();
        const std::string source = placeLogo(size.file, claimingSize(size));
        AniForm1* maker = openMaker();
        maker->Src->setText(QString::fromStdString(source));
        maker->Command4->click();
        EXPECT_FALSE(platform::forms().isOpen<aniForm2>());
        // Comparing whole lists checks the wording and also that there was exactly one message.
        EXPECT_EQ(fakes.messageBoxes.texts, std::vector{kTooLarge.arg(source.c_str())});
        platform::testing::processDeferredDeletes();
        EXPECT_TRUE(temporaryFiles().empty());

        fakes.messageBoxes.texts.clear();
        mainWindow()->Label1->setCaption(QString::fromStdString(source));
        // Grabbing paints the window at once, which makes the main window read the picture and
        // refuse it.
        mainWindow()->grab();
        EXPECT_EQ(fakes.messageBoxes.texts, std::vector{kTooLarge.arg(source.c_str())});
    }
}

}  // namespace
