// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExpandFixture.h"

#include "platform/expand/ExpandProblem.h"

#include <algorithm>
#include <sys/stat.h>

using platform::ExpandProblem;

namespace {

using ExpandTest = ExpandFixture;

// Each problem ends expand with the exit status that the contract gives it, whatever its words.
TEST_F(ExpandTest, EveryProblemHasAnExitStatusOfItsOwn) {
    // Runs expand once for each row of the table, then checks that the rows leave out no entry of
    // kExpandExits.
    const fs::path good = compressed("input.txt", text());
    const fs::path damaged = folder_ / "damaged.tx_";
    writeFile(damaged, "no SZDD at all");
    const fs::path tooLong = folder_ / "long.tx_";
    // The data stays whole while the header says 10 bytes, which is not the length of text().
    writeFile(tooLong, withDeclaredLength(readFile(good), 10));
    const fs::path aFolder = folder_ / "folder.tx_";
    fs::create_directory(aFolder);
    // Takes the place of a folder in two destinations, once as the direct parent and once a level
    // higher.
    writeFile(folder_ / "file", "a file where a folder should be");
    ChildRun fileSizeLimit;
    // Makes writing fail part of the way, as a full disk would. This works only while text()
    // expands to more than 1000 bytes.
    fileSizeLimit.fileSizeLimit = 1000;
    struct Case {
        ExpandProblem problem;
        fs::path source;
        fs::path destination;
        ChildRun run;
    };
    const Case cases[] = {
        {ExpandProblem::None, good, folder_ / "out.txt", {}},
        {ExpandProblem::Failed, aFolder, folder_ / "out.txt", {}},
        {ExpandProblem::CompressedFileMissing, folder_ / "absent.tx_", folder_ / "out.txt", {}},
        {ExpandProblem::CompressedFileDamaged, damaged, folder_ / "out.txt", {}},
        {ExpandProblem::LengthMismatch, tooLong, folder_ / "out.txt", {}},
        {ExpandProblem::DestinationFolderMissing, good, folder_ / "absent" / "out.txt", {}},
        {ExpandProblem::DestinationNotAFolder, good, folder_ / "file" / "out.txt", {}},
        {ExpandProblem::DestinationNotAFolder, good, folder_ / "file" / "deeper" / "out.txt", {}},
        // sysfs takes no new file from anyone, the superuser included.
        {ExpandProblem::DestinationRefused, good, "/sys/kernel/out.txt", {}},
        {ExpandProblem::DiskFull, good, folder_ / "out.txt", fileSizeLimit},
    };
    std::vector<ExpandProblem> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.string() + " -> " + c.destination.string());
        // An earlier case may have left its output here. Removing it lets each case start without
        // a destination; a file that is already absent is no error.
        fs::remove(folder_ / "out.txt");
        const ChildResult result = expand(c.source, c.destination, c.run);
        EXPECT_EQ(result.exitCode, platform::exitStatusOf(c.problem)) << result.errorOutput;
        // Checks the way back from status to problem as well. If two problems shared a status, it
        // could map back to only one of them, and the other's case would fail.
        EXPECT_EQ(platform::problemOfExitStatus(result.exitCode), c.problem);
        seen.push_back(c.problem);
    }
    // A problem added to kExpandExits without a case in the table above fails here, with its
    // status printed.
    for (const platform::ExpandExit& exit : platform::kExpandExits)
        EXPECT_NE(std::find(seen.begin(), seen.end(), exit.problem), seen.end())
            << "status " << exit.status;
}

TEST_F(ExpandTest, MissingSourceIsReportedAndCreatesNothing) {
    // Only the path is made up, not the file, so the folder has to be still empty at the end.
    fs::path source = folder_ / "vantrel.ex_";

    ChildResult result = expand(source, folder_ / "vantrel.exe");

    EXPECT_NE(result.exitCode, 0);
    EXPECT_EQ(result.errorOutput, "expand: File not found: " + source.string() + "\n");
    EXPECT_TRUE(entries().empty());
}

TEST_F(ExpandTest, MissingDestinationFolderIsReported) {
    fs::path destination = folder_ / "no such folder" / "vantrel.exe";

    ChildResult result = expand(compressed("vantrel.ex", "program"), destination);

    EXPECT_NE(result.exitCode, 0);
    // The message names the full destination as it was given, not the folder that is absent.
    EXPECT_EQ(result.errorOutput, "expand: Path not found: " + destination.string() + "\n");
}

TEST_F(ExpandTest, DiskFullLeavesTheOldDestinationWhole) {
    // 256 KiB against a limit of 64 KiB, so writing fails after a good part of the data could have
    // gone out. The limit applies to the run of expand alone, not to the compression here.
    fs::path source = compressed("big.dat", randomBytes(256 * 1024, 2));
    fs::path destination = folder_ / "big.out";
    writeFile(destination, "old content");
    // Compared again at the end, where a partly written file left in the folder would show.
    std::vector<std::string> before = entries();
    ChildRun limited;
    limited.fileSizeLimit = 64 * 1024;

    ChildResult result = expand(source, destination, limited);

    EXPECT_NE(result.exitCode, 0);
    EXPECT_EQ(result.errorOutput, "expand: Disk full: " + destination.string() + "\n");
    EXPECT_EQ(readFile(destination), "old content");
    EXPECT_EQ(entries(), before);
}

// Names with blanks, quotes, a backslash and a leading "-" are plain data, relative to the
// working folder, never options or DOS paths.
TEST_F(ExpandTest, TakesAnyNameAsItStands) {
    // At 31 bytes this is long enough for mscompress. The "\r\n" has to come through unchanged.
    const std::string content = "readme text for the installer\r\n";
    fs::rename(compressed("input.txt", content), folder_ / "-s 'q'.tx_");
    const std::string destination = "--out \"file\" a\\b.txt";
    writeFile(folder_ / destination, "old content");
    ChildRun inFolder;
    // The names are passed relative to this folder so that they really begin with "-"; joined to
    // folder_ they would begin with the folder's path.
    inFolder.workingFolder = folder_;

    ChildResult result = expand("-s 'q'.tx_", destination, inFolder);

    ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
    EXPECT_EQ(readFile(folder_ / destination), content);
    // In byte order: "--" comes before "-s", and both come before "input.txt". The plain input.txt
    // is listed because compressed() leaves it beside its result.
    EXPECT_EQ(entries(), (std::vector<std::string>{destination, "-s 'q'.tx_", "input.txt"}));
}

TEST_F(ExpandTest, MakesOnlyProgramsExecutable) {
    // An ELF header followed by random bytes, a script that begins with "#!", and plain text.
    // "\x7f" stands apart from "ELF" because E is a hex digit and would be taken into the escape.
    const std::pair<std::string, bool> files[] = {
        {std::string("\x7f"
                     "ELF\x02\x01\x01",
                     7) +
             randomBytes(5000, 3),
         true},
        {"#!/bin/sh\nexit 0\n", true},
        {text(), false},
    };
    int made = 0;
    for (const auto& [content, executable] : files) {
        // A new name each round, because a replaced destination keeps its mode and would carry
        // over the permissions of the round before.
        fs::path destination = folder_ / ("installed" + std::to_string(++made));
        ASSERT_EQ(expand(compressed("file", content), destination).exitCode, 0);
        fs::perms permissions = fs::status(destination).permissions();
        EXPECT_EQ((permissions & fs::perms::owner_exec) != fs::perms::none, executable);
        EXPECT_NE(permissions & fs::perms::owner_read, fs::perms::none);
        // The next round compresses under the same name, so this round's compressed file is
        // cleared away first.
        fs::remove(folder_ / "file_");
    }
}

TEST_F(ExpandTest, RefusesAnEmptyName) {
    fs::path source = compressed("input.txt", text());
    // One name in each pair is good, so the refusal can only be due to the empty one.
    const std::pair<fs::path, fs::path> namePairs[] = {{"", folder_ / "out"}, {source, ""}};
    for (const auto& [from, to] : namePairs) {
        ChildResult result = expand(from, to);
        EXPECT_NE(result.exitCode, 0);
        EXPECT_EQ(result.errorOutput, "expand: Bad file name or number (an empty name)\n");
    }
}

// A replaced destination keeps its mode; a read-only one is left alone; a symlink stays.
TEST_F(ExpandTest, ReplacesOnlyWhatTheUserMayWriteKeepingModeAndLinks) {
    const fs::path source = compressed("readme.tx", text());
    const fs::path destination = folder_ / "readme.txt";
    // 0755 must stay although text() is no program, and 0600 must not be widened: for a file that
    // exists, its own mode counts and not its content.
    for (const unsigned mode : {0600u, 0640u, 0755u}) {
        writeFile(destination, "old");
        fs::permissions(destination, fs::perms(mode));
        ASSERT_EQ(expand(source, destination).exitCode, 0);
        EXPECT_EQ(fs::status(destination).permissions(), fs::perms(mode)) << mode;
        EXPECT_TRUE(readFile(destination) == text());
    }

    writeFile(destination, "old");
    // Replacing a file by a rename would need write permission on the folder alone, so the refusal
    // has to rest on the mode of the file itself.
    fs::permissions(destination, fs::perms(0444));
    const ChildResult refused = expand(source, destination);
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.errorOutput.find(destination.string()), std::string::npos) << refused.errorOutput;
    EXPECT_EQ(readFile(destination), "old");
    EXPECT_EQ(fs::status(destination).permissions(), fs::perms(0444));

    // The target lies in another folder than the link, so a file put in the link's place could not
    // be mistaken for new content in the target.
    const fs::path linked = folder_ / "kept" / "readme.txt";
    fs::create_directories(linked.parent_path());
    writeFile(linked, "old");
    const fs::path link = folder_ / "link.txt";
    fs::create_symlink(linked, link);
    ASSERT_EQ(expand(source, link).exitCode, 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(readFile(linked) == text());
    // Lists the top level only: "kept" appears, but not the file inside it.
    EXPECT_EQ(entries(),
              (std::vector<std::string>{"kept", "link.txt", "readme.tx", "readme.tx_", "readme.txt"}));
}

TEST_F(ExpandTest, WantsExactlyTwoArguments) {
    // Too few, one and too many. "--help" gets no special treatment and counts as a single
    // argument.
    const std::vector<std::string> argumentLists[] = {{}, {"--help"}, {"a", "b", "c"}};
    for (const auto& arguments : argumentLists) {
        ChildResult result = runChild(ChildRun(ourExpand, arguments));
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.errorOutput, "usage: expand SOURCE DESTINATION\n");
    }
}

}  // namespace
