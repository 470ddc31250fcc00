// SPDX-License-Identifier: GPL-3.0-or-later
// Images whose folder entries were made by hand, as no tool makes them: the names inside an
// image are the image's own, and nothing in them may choose which file an operation reaches.
#include "HostileImages.h"

#include "platform/image/DiskImage.h"

#include <algorithm>
#include <optional>

namespace fs = std::filesystem;
namespace disk = platform::disk;
using platform::FailureCode;
using namespace test_images;

namespace {

// Forges folder entries in the root of a FAT12, FAT16 and FAT32 image and checks which file find,
// read, list, replace and remove then reach. The table-driven tests save the pristine image, write
// it back before each forgery, add raw entries or put LOGO.SYS under a chosen long name, and act
// through volume(), which opens the image anew for each call. Where a name is ambiguous, the
// operation has to fail and leave every byte as it was. Lists are compared in sorted order, so the
// order of entries in the folder does not matter.
std::vector<std::string> namesOf(const std::vector<disk::Entry>& entries) {
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const disk::Entry& entry : entries) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
}

// Each of these once passed for another entry, or named a file in another folder, when the
// folder was read from mdir's text.
// A long name that is no valid name leaves the entry to its 8.3 name, as Windows 95 does.
TEST_P(HostileImageTest, NamesThatAreNotValidNeverMatchAndNeverReachMtools) {
    struct Forgery {
        const char* what;
        std::string entries;
        std::vector<std::string> listed;
    };
    // Short names are the 11 raw characters, 8 and 3 without the dot. A long name's entries stand
    // before the short entry and are tied to it by a checksum of its 8.3 name, hence the name
    // passed twice. A bad long name still leaves R to be listed; a bad 8.3 name leaves nothing.
    const Forgery forgeries[] = {
        {"a long name that fakes a listing line",
         longNameEntries(u"r\nCOMMAND  COM 7 2026-01-01 1:00  LOGO.SYS", "R          ") +
             shortEntry("R          ", kArchive, 0, 0),
         {"R"}},
        {"a long name that fakes a line in another folder",
         longNameEntries(u"r\nWINDOWS/SYSTEM/KERNEL32 DLL 7 2026-01-01 1:00  LOGO.SYS", "R          ") +
             shortEntry("R          ", kArchive, 0, 0),
         {"R"}},
        {"an 8.3 name with a slash", shortEntry("WINDOWS/KER", kArchive, 0, 0), {}},
        {"an 8.3 name with a backslash", shortEntry("WINDOWS\\KER", kArchive, 0, 0), {}},
        {"an 8.3 name with a line break", shortEntry("X\nLOGO  SYS", kArchive, 0, 0), {}},
        {"an 8.3 name with mtools' wildcard", shortEntry("*       *  ", kArchive, 0, 0), {}},
    };
    const std::string pristine = contentOf(image);
    for (const auto& [what, entries, listed] : forgeries) {
        SCOPED_TRACE(what);
        writeAt(image, 0, pristine);
        appendRootEntries(image, offset, entries);
        // The fixture has no LOGO.SYS, so a hit here could come from the forged entry alone.
        EXPECT_FALSE(volume().find({"LOGO.SYS"}));
        EXPECT_EQ(failureOf([&] { volume().remove({"LOGO.SYS"}); }).code(), FailureCode::FileNotFound);
        expectOthersUntouched();

        // A real LOGO.SYS after the forged entry is the one replaced and listed.
        putFile(image, offset, "LOGO.SYS", "old startup");
        volume().replace({"LOGO.SYS"}, bytesOf("new startup"));
        EXPECT_EQ(typeFile(image, offset, "LOGO.SYS"), "new startup");
        expectOthersUntouched();
        std::vector<std::string> names = {"COMMAND.COM", "LOGO.SYS", "WINDOWS"};
        names.insert(names.end(), listed.begin(), listed.end());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(namesOf(volume().list({})), names);
        volume().remove({"LOGO.SYS"});
        expectOthersUntouched();
    }
}

TEST_P(HostileImageTest, AnEntryWhoseLongNameIsNoValidNameIsTheFileOfItsShortName) {
    // The last name holds half of a surrogate pair, which is no character in UTF-16 and has no
    // UTF-8 form.
    const std::u16string brokenNames[] = {u"logo\nsys", u"a/logo.sys", u"a\\logo.sys", u"logo\xD800.sys"};
    const std::string pristine = contentOf(image);
    for (const std::u16string& broken : brokenNames) {
        SCOPED_TRACE(testing::PrintToString(broken));
        writeAt(image, 0, pristine);
        putLogoNamed(broken);
        // Asked for in lower case, the entry answers with its 8.3 name and not with the broken
        // long one.
        const std::optional<disk::Entry> found = volume().find({"logo.sys"});
        ASSERT_TRUE(found);
        EXPECT_EQ(found->name, "LOGO.SYS");
        EXPECT_EQ(textOf(volume().read({"LOGO.SYS"})), "old startup");
        volume().replace({"LOGO.SYS"}, bytesOf("new startup"));
        EXPECT_EQ(typeFile(image, offset, "LOGO.SYS"), "new startup");
        volume().remove({"LOGO.SYS"});
        EXPECT_FALSE(volume().find({"LOGO.SYS"}));
        expectOthersUntouched();
    }
}

// mtools takes the names it is handed for patterns, and matches them against long names too.
TEST_P(HostileImageTest, MtoolsIsHandedTheShortNameOfTheEntryMeantAndNoPattern) {
    struct Case {
        const char* what;
        std::u16string longName;
        std::uint8_t attributes;
        std::vector<std::string> beside;
    };
    // Taken as a pattern, [ab].sys fits A.SYS and B.SYS. Its attributes are 0x20 | 0x02 = 0x22,
    // archive and hidden, so that a change of attributes that strays to the files beside it shows
    // as well.
    const Case cases[] = {
        {"a long name that no file bears otherwise", u"x.sys", kArchive, {}},
        {"a long name that is another file's 8.3 name", u"x.sys", kArchive, {"X.SYS"}},
        {"a long name that is mtools' pattern for other files",
         u"[ab].sys",
         kArchive | 0x02,
         {"A.SYS", "B.SYS"}},
    };
    const std::string pristine = contentOf(image);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeAt(image, 0, pristine);
        for (const std::string& other : c.beside) putFile(image, offset, other, "other " + other);
        putLogoNamed(c.longName, c.attributes);
        const auto expectBesideUntouched = [&] {
            for (const std::string& other : c.beside) {
                EXPECT_EQ(typeFile(image, offset, other), "other " + other);
                // The search goes over all that mattrib prints, name included, so the files beside
                // must have no capital H in their names.
                EXPECT_EQ(mtools(image, offset, {"mattrib", "::" + other}).find('H'), std::string::npos);
            }
        };
        volume().replace({"LOGO.SYS"}, bytesOf("new startup"));
        EXPECT_EQ(typeFile(image, offset, "LOGO.SYS"), "new startup");
        EXPECT_EQ(mtools(image, offset, {"mattrib", "::LOGO.SYS"}).find('H') != std::string::npos,
                  (c.attributes & 0x02) != 0);
        expectBesideUntouched();
        // The entry is expected under LOGO.SYS: the replacement does not carry the long name over.
        std::vector<std::string> names = {"COMMAND.COM", "LOGO.SYS", "WINDOWS"};
        names.insert(names.end(), c.beside.begin(), c.beside.end());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(namesOf(volume().list({})), names);

        volume().remove({"LOGO.SYS"});
        EXPECT_FALSE(volume().find({"LOGO.SYS"}));
        expectBesideUntouched();
        expectOthersUntouched();
    }
}

// In a UTF-8 locale mtools would take "logo.\u017fys" (a long s) for LOGO.SYS, and "\u00fcber.txt"
// for \u00dcBER.TXT; the layer folds the case of ASCII letters alone.
TEST_P(HostileImageTest, MtoolsTakesNoNameForAnotherThatTheLayerTellsApart) {
    putFile(image, offset, "LOGO.SYS", "old startup");
    appendRootEntries(
        image, offset,
        longNameEntries(u"logo.\u017fys", "LOGOS~1 SYS") + shortEntry("LOGOS~1 SYS", kArchive, 0, 0));
    volume().replace({"LOGO.SYS"}, bytesOf("new startup"));
    EXPECT_EQ(typeFile(image, offset, "LOGO.SYS"), "new startup");
    volume().remove({"LOGO.SYS"});
    // Sorting goes by bytes, so the lower-case name comes after the capitals. The list also shows
    // that remove took the real LOGO.SYS and left the look-alike.
    EXPECT_EQ(namesOf(volume().list({})),
              (std::vector<std::string>{"COMMAND.COM", "WINDOWS", "logo.\u017fys"}));

    // A name that is not ASCII is handed to mtools in UTF-8: one that it would take for two
    // entries is refused.
    putFile(image, offset, "\u00dcBER.TXT", "umlaut");
    appendRootEntries(
        image, offset,
        longNameEntries(u"\u00fcber.txt", "UBER~1  TXT") + shortEntry("UBER~1  TXT", kArchive, 0, 0));
    // Here the layer sees two names, but mtools would fold one into the other and could hit either
    // entry, so both operations have to stop before they write.
    const std::string before = contentOf(image);
    expectDamaged([&] { volume().remove({"\u00dcBER.TXT"}); },
                  "::/ holds more than one entry named \u00dcBER.TXT");
    expectDamaged([&] { volume().replace({"\u00dcBER.TXT"}, bytesOf("new")); }, "\u00dcBER.TXT");
    EXPECT_TRUE(contentOf(image) == before);
}

TEST_P(HostileImageTest, ANameThatTwoEntriesBearIsRefusedAndNothingChanges) {
    putFile(image, offset, "LOGO.SYS", "old startup");
    const std::uint32_t command = firstClusterOf(image, offset, "COMMAND COM");
    // All three extra entries point at COMMAND.COM's cluster, so picking the wrong one would free
    // or overwrite the content of another file. The third has an 8.3 name that is not valid, yet
    // its long name still counts as a second LOGO.SYS.
    const std::pair<const char*, std::string> doubles[] = {
        {"a second LOGO.SYS on COMMAND.COM's clusters", shortEntry("LOGO    SYS", kArchive, command, 12)},
        {"a long name LOGO.SYS",
         longNameEntries(u"logo.sys", "ABC     SYS") + shortEntry("ABC     SYS", kArchive, command, 12)},
        {"a long name LOGO.SYS on an 8.3 name that is not valid",
         longNameEntries(u"LOGO.SYS", "A/B     SYS") + shortEntry("A/B     SYS", kArchive, command, 12)},
    };
    const std::string pristine = contentOf(image);
    for (const auto& [what, entries] : doubles) {
        SCOPED_TRACE(what);
        writeAt(image, 0, pristine);
        appendRootEntries(image, offset, entries);
        const std::string before = contentOf(image);
        expectDamaged([&] { volume().remove({"LOGO.SYS"}); },
                      "::/ holds more than one entry named LOGO.SYS");
        expectDamaged([&] { volume().replace({"LOGO.SYS"}, bytesOf("new")); }, "LOGO.SYS");
        EXPECT_EQ(contentOf(image), before);
    }
}

TEST_P(HostileImageTest, ANewNameThatAnInvalidEntryBearsIsRefused) {
    // The literal is split after \x01 because the B that follows is a hex digit and would be taken
    // into the escape. The name is again 8 + 3 characters: A, the control character, B, five
    // spaces, SYS.
    appendRootEntries(image, offset,
                      longNameEntries(u"LOGO.SYS",
                                      "A\x01"
                                      "B     SYS") +
                          shortEntry("A\x01"
                                     "B     SYS",
                                     kArchive, 0, 0));
    const std::string before = contentOf(image);
    // For find the entry does not exist, but a new file or folder of that name would stand beside
    // an entry bearing it, so both ways of making one are refused.
    EXPECT_FALSE(volume().find({"LOGO.SYS"}));
    expectDamaged([&] { volume().replace({"LOGO.SYS"}, bytesOf("new")); },
                  "holds an entry named LOGO.SYS whose name is not valid");
    expectDamaged([&] { volume().makeDirectory({"logo.sys"}); }, "whose name is not valid");
    EXPECT_EQ(contentOf(image), before);
}

// The number is both the FAT width and the key to the image size in SetUp, where anything but 12
// and 16 gets the FAT32 size. The tests on this fixture in HostileChainsTest.cpp take their values
// from here too when both are linked into one program.
INSTANTIATE_TEST_SUITE_P(FatTypes, HostileImageTest, testing::Values(12, 16, 32),
                         [](const auto& fatType) { return "Fat" + std::to_string(fatType.param); });

TEST_F(SandboxTest, ShortNamesAreReadInTheCodePageThatMtoolsWrites) {
    const fs::path image = sandbox.root() / "floppy.img";
    makeBareVolume(image, 12, 2880);
    putFile(image, 0, "ÜBER.TXT", "umlaut");
    // A long-name sequence whose checksum is another 8.3 name's belongs to no entry.
    appendRootEntries(
        image, 0,
        longNameEntries(u"Stray.txt", "OTHER   TXT") + shortEntry("PLAIN   TXT", kArchive, 0, 0));
    disk::ImageVolume volume(disk::locateVolume(image, "c:\\"), "c:\\");
    // PLAIN.TXT comes first in byte order, since the UTF-8 form of the umlaut starts with a byte
    // above ASCII.
    EXPECT_EQ(namesOf(volume.list({})), (std::vector<std::string>{"PLAIN.TXT", "ÜBER.TXT"}));
    EXPECT_EQ(textOf(volume.read({"ÜBER.TXT"})), "umlaut");
    volume.remove({"ÜBER.TXT"});
    EXPECT_EQ(namesOf(volume.list({})), std::vector<std::string>{"PLAIN.TXT"});
}

}  // namespace
