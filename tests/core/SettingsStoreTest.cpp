// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileRewrites.h"
#include "Sandbox.h"

#include "platform/base/Failure.h"
#include "platform/settings/SettingsStore.h"

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::Failure;
using platform::FailureCode;
using platform::SettingsEntry;
using platform::SettingsStore;

namespace {

// The first two of an entry's four texts, application and section; key and value follow.
constexpr const char* app = "Zephalon Software";
constexpr const char* section = "Vantrel 3 by Kestrand";

TEST(SettingsFormat, RoundTripsEveryEscapeAndTheEmptyText) {
    // The second entry holds each character that needs an escape, and a backslash before a t that
    // must not come back as a tab. The third begins with #, which would make its line a comment if
    // it were written as it is.
    const std::vector<SettingsEntry> entries = {
        {app, section, "osdir", "c:\\windows\\"},
        {"tab\there", "new\nline", "carriage\rreturn", "\\t is not a tab\\"},
        {"#not a comment", "", "", ""},
        {"Qyv Computer Applications", "Animated Logo Utility", "Source", "\xc3\xa9t\xc3\xa9.bmp"},
    };
    EXPECT_EQ(platform::parseSettings(platform::formatSettings(entries)), entries);
}

TEST(SettingsFormat, WritesOneEscapedLineAnEntryAfterAComment) {
    // Only the tabs between the four texts stay real tabs. The value x\y, newline, z, carriage
    // return becomes x\\y\nz\r, and the leading # becomes \#. Empty texts keep their three tabs,
    // so the line still splits into four.
    const std::string text =
        platform::formatSettings({{"a\tb", "s", "k", "x\\y\nz\r"}, {"#a", "", "", ""}});
    ASSERT_EQ(text.front(), '#');
    // The text after the first newline is compared, which leaves the wording of the opening
    // comment free.
    EXPECT_EQ(text.substr(text.find('\n') + 1), "a\\tb\ts\tk\tx\\\\y\\nz\\r\n\\#a\t\t\t\n");
}

TEST(SettingsFormat, SkipsCommentsAndBlankLinesAndTakesAnUnfinishedLastLine) {
    // The last line has no newline at its end and still counts as a whole entry.
    EXPECT_EQ(platform::parseSettings("# note\n\na\tb\tc\td\n\ne\tf\tg\th"),
              (std::vector<SettingsEntry>{{"a", "b", "c", "d"}, {"e", "f", "g", "h"}}));
}

TEST(SettingsFormat, NamesTheFirstDamagedLine) {
    const std::pair<std::string, int> cases[] = {
        {"a\tb\tc\n", 1},
        {"# note\na\tb\tc\td\na\tb\tc\td\te\n", 3},
        {"a\tb\tc\tbad \\x escape\n", 1},
        {"a\tb\tc\tends in \\", 1},
        {"a\tb\tc\td\n" + std::string("\x7f"
                                      "ELF\x02\x01\x01\0\0\0\n",
                                      10),
         2},
        {std::string(64, '\0'), 1},
    };
    for (const auto& [text, line] : cases) {
        // Only SettingsDamaged is caught, so a failure of another type ends the test as an error.
        try {
            platform::parseSettings(text);
            ADD_FAILURE() << "accepted damaged line " << line;
        } catch (const platform::SettingsDamaged& damage) {
            EXPECT_EQ(damage.line(), line);
        }
    }
}

class SettingsStoreTest : public SandboxTest {
protected:
    // The base class is built before this member, so forUser() looks up the folder in the
    // sandbox's environment and not in the user's own.
    SettingsStore store = SettingsStore::forUser();
    // Built from the sandbox alone, so that the tests do not ask the store where its file should
    // be.
    fs::path file() const { return sandbox.config() / "vantrel" / "settings"; }
};

TEST_F(SettingsStoreTest, LivesInXdgConfigHomeElseHome) {
    EXPECT_EQ(store.file(), file());
    setVariable("XDG_CONFIG_HOME", nullptr);
    // A new store is made because the variable has changed since the fixture made its own.
    EXPECT_EQ(SettingsStore::forUser().file(), sandbox.home() / ".config" / "vantrel" / "settings");
}

TEST_F(SettingsStoreTest, ReadingWithoutAFileGivesTheFallbackAndCreatesNothing) {
    EXPECT_EQ(store.read(app, section, "osdir", "c:\\windows\\"), "c:\\windows\\");
    // Not even the configuration folder may appear from a mere reading.
    EXPECT_FALSE(fs::exists(sandbox.config()));
}

TEST_F(SettingsStoreTest, NamesCompareWithoutCaseAndKeepTheirFirstCase) {
    store.write(app, section, "Vantreldir", "c:\\vantrel\\");
    store.write(app, section, "first", "true");
    EXPECT_EQ(store.read("ZEPHALON software", "vantrel 3 BY kestrand", "VantrelDir", "-"),
              "c:\\vantrel\\");

    // All three names match without case, so this replaces the first entry: it keeps its place and
    // its spelling and takes the new value.
    store.write("zephalon software", "VANTREL 3 BY KESTRAND", "VANTRELDIR", "d:\\tools\\");
    EXPECT_EQ(platform::parseSettings(readFile(file())),
              (std::vector<SettingsEntry>{{app, section, "Vantreldir", "d:\\tools\\"},
                                          {app, section, "first", "true"}}));
    EXPECT_EQ(store.read(app, section, "osdir", "absent"), "absent");
    // The key "first" exists, but in another section, so the fallback is returned.
    EXPECT_EQ(store.read(app, "Other Section", "first", "absent"), "absent");
}

// A window's keys go in one rewrite, beside every other key, and come back in one reading.
TEST_F(SettingsStoreTest, ASectionIsWrittenInOneRewriteAndReadInOnePass) {
    store.write(app, section, "Vantreldir", "c:\\vantrel\\");
    store.write(app, "Other Section", "first", "true");
    // Made after the two writes that prepare the file, so that the count is of the section's write
    // alone.
    FileRewrites rewrites(file());
    // The first key replaces an entry in place; the other two are added at the end in the order
    // given. The "first" of the other section is a different entry and keeps its "true".
    store.write(app, section, {{"VANTRELDIR", "d:\\tools\\"}, {"osdir", "c:\\win\\"}, {"first", "false"}});
    EXPECT_EQ(rewrites.count(), 1);
    EXPECT_EQ(platform::parseSettings(readFile(file())),
              (std::vector<SettingsEntry>{{app, section, "Vantreldir", "d:\\tools\\"},
                                          {app, "Other Section", "first", "true"},
                                          {app, section, "osdir", "c:\\win\\"},
                                          {app, section, "first", "false"}}));

    const platform::SettingsSection read = store.readSection("ZEPHALON software", "vantrel 3 BY kestrand");
    EXPECT_EQ(read.read("VantrelDir", "-"), "d:\\tools\\");
    EXPECT_EQ(read.read("FIRST", "-"), "false");
    EXPECT_EQ(read.read("absent", "fallback"), "fallback");
    // osdir was written to the other section only, so it must not show up in this one.
    EXPECT_EQ(store.readSection(app, "Other Section").read("osdir", "absent"), "absent");
}

TEST_F(SettingsStoreTest, TheEmptyTextIsAStoredValue) {
    store.write(app, section, "osdir", "");
    // The fallback is for a missing key only; a key stored with an empty value gives the empty
    // text.
    EXPECT_EQ(store.read(app, section, "osdir", "c:\\windows\\"), "");
}

TEST_F(SettingsStoreTest, ValuesSurviveTheFileWhateverTheyHold) {
    const std::string value = "line one\nline\ttwo\r\\end\\";
    store.write(app, section, "odd", value);
    // A second store on the same path reads the value back, so it must have passed through the
    // file.
    EXPECT_EQ(SettingsStore(file()).read(app, section, "odd", ""), value);
}

TEST_F(SettingsStoreTest, WritingMakesAPrivateFolderAndLeavesNoTemporaryFile) {
    store.write(app, section, "first", "false");
    // The store makes the folder itself here, and nobody but the owner may enter it.
    EXPECT_EQ(modeOf(file().parent_path()), 0700u);
    // The lock file stays beside the settings; any other name would be a leftover.
    EXPECT_EQ(namesIn(file().parent_path()), (std::vector<std::string>{"settings", "settings.lock"}));
}

TEST_F(SettingsStoreTest, ADamagedFileIsReportedAndNeverOverwritten) {
    const std::string damaged = "# settings\nZephalon Software\tS\tosdir\tc:\\\\\nhalf a line\n";
    writeFile(file(), damaged);
    for (const auto& operation :
         {std::function<void()>([&] { store.read(app, section, "osdir", ""); }),
          std::function<void()>([&] { store.write(app, section, "first", "false"); })}) {
        try {
            operation();
            ADD_FAILURE() << "damaged file accepted";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.code(), FailureCode::PathFileAccess);
            EXPECT_EQ(failure.path(), file().string());
            const std::string description = failure.description();
            EXPECT_NE(description.find(file().string()), std::string::npos) << description;
            EXPECT_NE(description.find("settings file is damaged at line 3"), std::string::npos)
                << description;
        }
    }
    // The refused write has not saved the readable part over the damaged file.
    EXPECT_EQ(readFile(file()), damaged);
}

TEST_F(SettingsStoreTest, AnUnreadableFileOrFolderFailsAndKeepsTheOldFile) {
    if (runningAsRoot()) GTEST_SKIP() << "permission bits do not stop root";
    store.write(app, section, "first", "true");
    const std::string before = readFile(file());

    // With mode 0555 the folder takes no new file, while the old one can still be read for the
    // comparison.
    fs::permissions(file().parent_path(), fs::perms(0555));
    EXPECT_THROW(store.write(app, section, "first", "false"), Failure);
    EXPECT_EQ(readFile(file()), before);

    // The folder can still be searched, so the failure comes from the file's own mode.
    fs::permissions(file(), fs::perms::none);
    try {
        store.read(app, section, "first", "");
        ADD_FAILURE() << "read an unreadable file";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.code(), FailureCode::PermissionDenied);
        EXPECT_EQ(failure.path(), file().string());
    }
}

// The store's own failures name the settings file, never the lock beside it.
TEST_F(SettingsStoreTest, AFolderThatTakesNoNewFileFailsNamingTheSettingsFile) {
    // The folder must exist before it is closed. No settings file is in it, so the write would
    // have to make the first one.
    fs::create_directories(file().parent_path());
    const ClosedFolder folder(file().parent_path());
    if (!folder.closed()) GTEST_SKIP() << "the file system has no immutable flag";
    try {
        store.write(app, section, "first", "false");
        ADD_FAILURE() << "wrote into a closed folder";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.code(), FailureCode::PermissionDenied) << failure.what();
        EXPECT_EQ(failure.path(), file().string());
        // The lock is a new file in that folder too, but its name would tell the user nothing
        // about the settings.
        EXPECT_EQ(failure.description().find("settings.lock"), std::string::npos) << failure.what();
    }
}

TEST_F(SettingsStoreTest, AReadOnlyOrLinkedSettingsFileIsLeftOrWrittenThroughItsLink) {
    store.write(app, section, "first", "true");
    const std::string before = readFile(file());
    // The folder stays writable, and a rename could replace a file of mode 0444 there, so the
    // refusal must come from the store. Root is not skipped: it is expected to be refused as well.
    fs::permissions(file(), fs::perms(0444));
    EXPECT_THROW(store.write(app, section, "first", "false"), Failure);
    EXPECT_EQ(readFile(file()), before);

    const fs::path kept = sandbox.root() / "dotfiles" / "vantrel-settings";
    fs::create_directories(kept.parent_path());
    fs::rename(file(), kept);
    // The file still has mode 0444 from the first half and must be writable again for the second.
    fs::permissions(kept, fs::perms(0600));
    fs::create_symlink(kept, file());
    store.write(app, section, "first", "false");
    // A rename onto the link's own path would have put a plain file in its place.
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(store.read(app, section, "first", ""), "false");
    // Neither a temporary file nor a lock may stay in the folder that the link points to.
    EXPECT_EQ(namesIn(kept.parent_path()), std::vector<std::string>{"vantrel-settings"});
}

// Each process writes keys of its own many times over; a lost update would drop some of them.
TEST_F(SettingsStoreTest, ConcurrentWritersKeepEachOthersKeys) {
    constexpr int writers = 4;
    constexpr int keysEach = 40;
    // The children wait on this pipe. A read from it ends only when every write end is closed, so
    // the parent keeps its own open until all the children are forked.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (int writer = 0; writer < writers; ++writer) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(gate[1]);
            // Nothing is ever written to the pipe: the read returns at end of file. Each child has
            // first closed its inherited write end, which would otherwise keep the gate shut.
            char ignored;
            (void)::read(gate[0], &ignored, 1);  // all start together when the gate closes
            // The child leaves through _exit() on both paths, so it never runs the fixture's
            // destructors, which belong to the parent. An exception becomes exit status 1.
            try {
                for (int key = 0; key < keysEach; ++key)
                    store.write(app, section, "key " + std::to_string(writer) + "." + std::to_string(key),
                                std::to_string(writer * 1000 + key));
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (pid_t child : children) {
        int status = 0;
        // All children must have ended before the keys are read back below.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The values tell the writers apart: writer 3 stores 3039 under its last key, 3.39. A lost
    // update shows as "lost".
    for (int writer = 0; writer < writers; ++writer)
        for (int key = 0; key < keysEach; ++key)
            EXPECT_EQ(store.read(app, section, "KEY " + std::to_string(writer) + "." + std::to_string(key),
                                 "lost"),
                      std::to_string(writer * 1000 + key));
}

}  // namespace
