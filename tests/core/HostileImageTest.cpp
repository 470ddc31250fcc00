// SPDX-License-Identifier: GPL-3.0-or-later
// Images whose folder entries and boot sectors were made by hand, as no tool makes them: the
// names, chains and sizes inside an image are the image's own, and nothing in them may choose
// which file an operation reaches.
#include "DiskImages.h"
#include "DriveFailures.h"
#include "Sandbox.h"

#include "platform/image/DiskImage.h"
#include "platform/image/VolumeLocator.h"
#include "platform/base/Failure.h"
#include "platform/image/ImageVolume.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace fs = std::filesystem;
namespace disk = platform::disk;
using platform::Failure;
using platform::FailureCode;
using namespace test_images;

namespace {

constexpr std::uint8_t kArchive = 0x20;
constexpr std::uint8_t kFolder = 0x10;

std::vector<std::string> namesOf(const std::vector<disk::Entry>& entries) {
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const disk::Entry& entry : entries) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
}

std::string contentOf(const fs::path& file) { return readAt(file, 0, fs::file_size(file)); }

void expectDamaged(const std::function<void()>& operation, const std::string& reason) {
    const Failure failure = failureOf(operation);
    EXPECT_EQ(failure.code(), FailureCode::DeviceIo);
    EXPECT_NE(failure.description().find("has a damaged FAT volume"), std::string::npos)
        << failure.description();
    EXPECT_NE(failure.description().find(reason), std::string::npos) << failure.description();
}

class HostileImageTest : public SandboxTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        image = sandbox.root() / "win95.img";
        const int bits = GetParam();
        offset = makePartitionedImage(image, bits, bits == 12 ? 2880 : bits == 16 ? 40960 : 80000);
        putFile(image, offset, "COMMAND.COM", "real command");
        mtools(image, offset, {"mmd", "::WINDOWS", "::WINDOWS/SYSTEM"});
        putFile(image, offset, "WINDOWS/SYSTEM/KERNEL32.DLL", "real kernel");
    }
    disk::ImageVolume volume() {
        return disk::ImageVolume(disk::locateVolume(image, "c:\\logo.sys"), "c:\\logo.sys");
    }
    void expectOthersUntouched() {
        EXPECT_EQ(typeFile(image, offset, "COMMAND.COM"), "real command");
        EXPECT_EQ(typeFile(image, offset, "WINDOWS/SYSTEM/KERNEL32.DLL"), "real kernel");
    }
    // A file of that content in the root under the entries that `entries` makes of its first
    // cluster and its size: mtools writes it as SPARE.BIN, whose own entry then goes.
    void putUnder(const std::string& content,
                  const std::function<std::string(std::uint32_t, std::uint32_t)>& entries) {
        putFile(image, offset, "SPARE.BIN", content);
        const std::uint32_t cluster = firstClusterOf(image, offset, "SPARE   BIN");
        deleteRootEntry(image, offset, "SPARE   BIN");
        appendRootEntries(image, offset, entries(cluster, std::uint32_t(content.size())));
    }
    // LOGO.SYS holding "old startup", its long name `longName`.
    void putLogoNamed(const std::u16string& longName, std::uint8_t attributes = kArchive) {
        putUnder("old startup", [&](std::uint32_t cluster, std::uint32_t size) {
            return longNameEntries(longName, "LOGO    SYS") +
                   shortEntry("LOGO    SYS", attributes, cluster, size);
        });
    }
    fs::path image;
    std::uint64_t offset = 0;
};

// Each of these once passed for another entry, or named a file in another folder, when the
// folder was read from mdir's text.
// A long name that is no valid name leaves the entry to its 8.3 name, as Windows 95 does.
TEST_P(HostileImageTest, NamesThatAreNotValidNeverMatchAndNeverReachMtools) {
    struct Forgery {
        const char* what;
        std::string entries;
        std::vector<std::string> listed;
    };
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
    const std::u16string brokenNames[] = {u"logo\nsys", u"a/logo.sys", u"a\\logo.sys", u"logo\xD800.sys"};
    const std::string pristine = contentOf(image);
    for (const std::u16string& broken : brokenNames) {
        SCOPED_TRACE(testing::PrintToString(broken));
        writeAt(image, 0, pristine);
        putLogoNamed(broken);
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
                EXPECT_EQ(mtools(image, offset, {"mattrib", "::" + other}).find('H'), std::string::npos);
            }
        };
        volume().replace({"LOGO.SYS"}, bytesOf("new startup"));
        EXPECT_EQ(typeFile(image, offset, "LOGO.SYS"), "new startup");
        EXPECT_EQ(mtools(image, offset, {"mattrib", "::LOGO.SYS"}).find('H') != std::string::npos,
                  (c.attributes & 0x02) != 0);
        expectBesideUntouched();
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
    EXPECT_EQ(namesOf(volume().list({})),
              (std::vector<std::string>{"COMMAND.COM", "WINDOWS", "logo.\u017fys"}));

    // A name that is not ASCII is handed to mtools in UTF-8: one that it would take for two
    // entries is refused.
    putFile(image, offset, "\u00dcBER.TXT", "umlaut");
    appendRootEntries(
        image, offset,
        longNameEntries(u"\u00fcber.txt", "UBER~1  TXT") + shortEntry("UBER~1  TXT", kArchive, 0, 0));
    const std::string before = contentOf(image);
    expectDamaged([&] { volume().remove({"\u00dcBER.TXT"}); },
                  "::/ holds more than one entry named \u00dcBER.TXT");
    expectDamaged([&] { volume().replace({"\u00dcBER.TXT"}, bytesOf("new")); }, "\u00dcBER.TXT");
    EXPECT_TRUE(contentOf(image) == before);
}

TEST_P(HostileImageTest, ANameThatTwoEntriesBearIsRefusedAndNothingChanges) {
    putFile(image, offset, "LOGO.SYS", "old startup");
    const std::uint32_t command = firstClusterOf(image, offset, "COMMAND COM");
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
    appendRootEntries(image, offset,
                      longNameEntries(u"LOGO.SYS",
                                      "A\x01"
                                      "B     SYS") +
                          shortEntry("A\x01"
                                     "B     SYS",
                                     kArchive, 0, 0));
    const std::string before = contentOf(image);
    EXPECT_FALSE(volume().find({"LOGO.SYS"}));
    expectDamaged([&] { volume().replace({"LOGO.SYS"}, bytesOf("new")); },
                  "holds an entry named LOGO.SYS whose name is not valid");
    expectDamaged([&] { volume().makeDirectory({"logo.sys"}); }, "whose name is not valid");
    EXPECT_EQ(contentOf(image), before);
}

TEST_P(HostileImageTest, ChainsAndSizesThatDoNotAddUpAreFailures) {
    const std::uint32_t command = firstClusterOf(image, offset, "COMMAND COM");
    const std::uint32_t windows = firstClusterOf(image, offset, "WINDOWS    ");
    struct Case {
        const char* what;
        std::string entry;
        disk::VolumePath path;
        const char* reason;
    };
    const Case cases[] = {
        {"a file longer than its clusters",
         shortEntry("LONG    BIN", kArchive, command, 70000),
         {"LONG.BIN"},
         "the file LONG.BIN is 70000 bytes long, but its clusters hold"},
        {"a file longer than the volume",
         shortEntry("HUGE    BIN", kArchive, command, 0xFFFFFFFF),
         {"HUGE.BIN"},
         "more than the volume holds"},
        {"a file off the volume",
         shortEntry("OFF     BIN", kArchive, 0x0FFFFF00, 5),
         {"OFF.BIN"},
         "which is not on the volume"},
        {"a folder without clusters",
         shortEntry("EMPTY      ", kFolder, 0, 0),
         {"EMPTY", "X"},
         "lead to cluster 0"},
        {"a folder on a file's clusters that loop",
         shortEntry("LOOP       ", kFolder, windows, 0),
         {"LOOP", "X"},
         "run in a loop"},
    };
    setFatEntry(image, offset, windows, windows);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        appendRootEntries(image, offset, c.entry);
        expectDamaged([&] { volume().read(c.path); }, c.reason);
    }
}

// mtools frees a chain as far as the FAT links it: through another file's clusters too.
TEST_P(HostileImageTest, AChainThatIsNotItsFilesAloneIsRefusedBeforeAnythingIsWritten) {
    putFile(image, offset, "LOGO.SYS", std::string(5000, 'L'));
    const std::vector<std::uint32_t> logo = clustersOf(image, offset, "LOGO.SYS");
    const std::uint32_t kernel = clustersOf(image, offset, "WINDOWS/SYSTEM/KERNEL32.DLL").front();
    const std::uint32_t command = clustersOf(image, offset, "COMMAND.COM").front();
    ASSERT_GE(logo.size(), 3u);
    const std::uint32_t pastTheVolume = GetParam() == 32 ? 0x0FFFFF00 : 0xFF00;
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::string reason;
    };
    const Case cases[] = {
        {"a chain that runs on into another file's",
         [&] { setFatEntry(image, offset, logo.back(), kernel); },
         "the clusters of the file LOGO.SYS run on past its 5000 bytes, into cluster " +
             std::to_string(kernel)},
        {"a chain that another file starts inside",
         [&] { setFatEntry(image, offset, logo[logo.size() - 2], kernel); },
         "the file LOGO.SYS shares cluster " + std::to_string(kernel) +
             " with \\WINDOWS\\SYSTEM\\KERNEL32.DLL, which starts there"},
        {"a chain that another chain runs into", [&] { setFatEntry(image, offset, command, logo[1]); },
         "the file LOGO.SYS shares cluster " + std::to_string(logo[1]) +
             " with the chain through cluster " + std::to_string(command)},
        {"a first cluster past the volume",
         [&] {
             deleteRootEntry(image, offset, "LOGO    SYS");
             appendRootEntries(image, offset, shortEntry("LOGO    SYS", kArchive, pastTheVolume, 5000));
         },
         "the clusters of the file LOGO.SYS lead to cluster " + std::to_string(pastTheVolume) +
             ", which is not on the volume"},
    };
    const std::string pristine = contentOf(image);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeAt(image, 0, pristine);
        c.damage();
        const std::string damaged = contentOf(image);
        expectDamaged([&] { volume().replace({"LOGO.SYS"}, bytesOf("new startup")); },
                      c.reason + "; repair the volume with fsck.fat");
        expectDamaged([&] { volume().remove({"LOGO.SYS"}); }, c.reason);
        EXPECT_TRUE(contentOf(image) == damaged);
    }
    // What View says of a file whose chain leaves the volume, Change and Restore say too.
    expectDamaged([&] { volume().read({"LOGO.SYS"}); }, cases[3].reason);
}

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
    EXPECT_EQ(namesOf(volume.list({})), (std::vector<std::string>{"PLAIN.TXT", "ÜBER.TXT"}));
    EXPECT_EQ(textOf(volume.read({"ÜBER.TXT"})), "umlaut");
    volume.remove({"ÜBER.TXT"});
    EXPECT_EQ(namesOf(volume.list({})), std::vector<std::string>{"PLAIN.TXT"});
}

}  // namespace

namespace {

TEST_F(SandboxTest, AVolumeWhoseBootSectorDisagreesIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        int bits;
        std::function<void(const fs::path&, std::uint64_t)> damage;
        const char* reason;
    };
    const auto poke = [](std::size_t at, const std::string& bytes) {
        return [at, bytes](const fs::path& image, std::uint64_t offset) {
            writeAt(image, offset + at, bytes);
        };
    };
    const Case cases[] = {
        {"3 sectors per cluster", 16, poke(13, "\x03"),
         "its 3 sectors per cluster are not a power of two"},
        {"64 KiB clusters on a floppy", 12, poke(13, "\x80"),
         "its clusters of 64 KiB are larger than the 32 KiB that Windows 95 reads"},
        {"a FAT too small for its clusters", 16, poke(22, std::string("\x01\x00", 2)),
         "its FAT has room for 254 clusters"},
        {"no root folder on FAT16", 16, poke(17, std::string("\x00\x00", 2)),
         "but its root folder has 0 entries"},
        {"a volume past the end of the file", 16,
         [](const fs::path& image, std::uint64_t) { fs::resize_file(image, fs::file_size(image) / 2); },
         "but the image holds only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path image = sandbox.root() / "damaged.img";
        const std::uint64_t offset = makePartitionedImage(image, c.bits, c.bits == 12 ? 2880 : 40960);
        putFile(image, offset, "LOGO.SYS", "old startup");
        const disk::VolumeLocation before = disk::locateVolume(image, "c:\\logo.sys");
        c.damage(image, offset);
        const std::string damaged = contentOf(image);
        expectDamaged([&] { disk::locateVolume(image, "c:\\logo.sys"); }, c.reason);
        disk::ImageVolume volume(before, "c:\\logo.sys");
        expectDamaged([&] { volume.replace({"LOGO.SYS"}, bytesOf("new startup")); }, c.reason);
        expectDamaged([&] { volume.remove({"LOGO.SYS"}); }, c.reason);
        EXPECT_EQ(contentOf(image), damaged);
    }
}

}  // namespace
