// SPDX-License-Identifier: GPL-3.0-or-later
#include "Sandbox.h"

#include "platform/base/Failure.h"
#include "platform/files/TempFile.h"

#include <cstdio>
#include <regex>
#include <set>

namespace fs = std::filesystem;
using platform::Failure;
using platform::FailureCode;

namespace {

using TempFileTest = SandboxTest;

TEST_F(TempFileTest, TempDirectoryIsTmpdirElseTmp) {
    EXPECT_EQ(platform::tempDirectory(), sandbox.temp());
    // An empty TMPDIR counts as one that is not set.
    setVariable("TMPDIR", "");
    EXPECT_EQ(platform::tempDirectory(), "/tmp");
    setVariable("TMPDIR", nullptr);
    EXPECT_EQ(platform::tempDirectory(), "/tmp");
}

TEST_F(TempFileTest, MakesNewEmptyPrivateFilesNamedLikeWindows) {
    // Under this mask a file made with the usual 0666 would get 0644, so the 0600 expected below
    // must come from createTempFile() itself.
    const ScopedUmask mask(022);
    std::set<fs::path> made;
    for (int i = 0; i < 50; ++i) {
        const fs::path file = platform::createTempFile(platform::tempDirectory(), "Qyv");
        EXPECT_EQ(file.parent_path(), sandbox.temp());
        // One to four upper-case hexadecimal digits without padding, which is room for numbers up
        // to FFFF.
        EXPECT_TRUE(std::regex_match(file.filename().string(), std::regex("Qyv[0-9A-F]{1,4}\\.tmp")))
            << file;
        EXPECT_EQ(fs::file_size(file), 0u);
        EXPECT_EQ(modeOf(file), 0600u);
        made.insert(file);
    }
    // The set drops duplicates, so 50 entries mean 50 different names.
    EXPECT_EQ(made.size(), 50u);
}

TEST_F(TempFileTest, RemovingATemporaryFileLeavesNothingEvenWhenItIsAlreadyGone) {
    const fs::path file = platform::createTempFile(platform::tempDirectory(), "Qyv");
    platform::removeTempFile(file);
    EXPECT_FALSE(fs::exists(file));
    // The second removal finds no file and must not throw.
    platform::removeTempFile(file);
    EXPECT_TRUE(fs::is_empty(sandbox.temp()));
}

fs::path numberedIn(const fs::path& folder, unsigned number) {
    char name[16];
    // %X pads nothing: number 0xBE gives TBE.tmp. The longest name, with eight digits, takes 14
    // bytes with its final zero.
    std::snprintf(name, sizeof name, "T%X.tmp", number);
    return folder / name;
}

// Every name but one is taken: that one must be found wherever it lies from the start, and after
// it there is none left. A space of FF names takes the steps that the program's FFFF do.
TEST_F(TempFileTest, NeverTakesAnExistingNameAndFailsWhenAllAreTaken) {
    EXPECT_EQ(platform::lastTempFileNumber, 0xFFFFu);
    constexpr unsigned lastNumber = 0xFF;
    // The first number, one in the middle and the last, so that both ends of the range are tried.
    for (const unsigned free : {1u, 0xBEu, lastNumber}) {
        SCOPED_TRACE(free);
        // A folder for each round, since a round ends with all of its names taken.
        const fs::path folder = sandbox.temp() / std::to_string(free);
        for (unsigned number = 1; number <= lastNumber; ++number)
            if (number != free) writeFile(numberedIn(folder, number), "taken");

        EXPECT_EQ(platform::createTempFile(folder, "T", lastNumber), numberedIn(folder, free));
        // The call above took the last free name, so the same call must now fail instead of
        // searching on without end.
        EXPECT_THROW(platform::createTempFile(folder, "T", lastNumber), Failure);
        EXPECT_EQ(fs::file_size(numberedIn(folder, free)), 0u);
        // The taken files keep their text, so no try at a name has emptied or replaced one.
        for (unsigned number = 1; number <= lastNumber; ++number) {
            if (number == free) continue;
            EXPECT_EQ(readFile(numberedIn(folder, number)), "taken") << number;
        }
    }
}

TEST_F(TempFileTest, AFolderThatCannotTakeTheFileFails) {
    writeFile(sandbox.root() / "plain", "");
    // A plain file in place of the folder is reported just like a missing folder.
    const std::pair<fs::path, FailureCode> cases[] = {
        {sandbox.root() / "missing", FailureCode::PathNotFound},
        {sandbox.root() / "plain", FailureCode::PathNotFound},
    };
    for (const auto& [folder, code] : cases) {
        try {
            platform::createTempFile(folder, "Qyv");
            ADD_FAILURE() << folder;
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.code(), code) << failure.what();
            // The failure names the folder that was asked for, not one of the file names tried in
            // it.
            EXPECT_EQ(failure.path(), folder.string());
        }
    }
}

TEST_F(TempFileTest, AReadOnlyFolderIsPermissionDenied) {
    if (runningAsRoot()) GTEST_SKIP() << "permission bits do not stop root";
    // Without the write bit the folder can be listed and searched but takes no new file.
    fs::permissions(sandbox.temp(), fs::perms(0555));
    try {
        platform::createTempFile(sandbox.temp(), "Qyv");
        ADD_FAILURE() << "made a file in a read-only folder";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.code(), FailureCode::PermissionDenied);
    }
}

}  // namespace
