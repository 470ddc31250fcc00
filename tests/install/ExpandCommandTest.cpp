// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstallerFixture.h"

#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::ExpandProblem;

namespace {

// Runs the built expand program through platform::ExpandProgram and checks which ExpandProblem
// comes back for each kind of failure. A second program, which exits with the status named by its
// argument, tests the mapping from status to problem alone. The constructor makes the output
// folder that the cases write to; each test fills the medium folder as it needs. The limits,
// signal handling and permissions that a test changes are put back by that test.
class ExpandCommandTest : public InstallerFixture {
protected:
    ExpandCommandTest() { fs::create_directories(out()); }
    fs::path out() const { return home() / "out"; }

    platform::ExpandProgram expand{QStringLiteral(VANTREL_BIN_DIR "/expand")};
};

TEST_F(ExpandCommandTest, ExpandsAndSaysWhichKindOfFailureStoppedIt) {
    const auto contents = writeMedium();
    const std::string compressed = readFile(medium() / "readme.tx_");
    writeFile(medium() / "garbage.tx_", "not compressed at all");
    // The first half still has the header with the declared length but holds too little data, so
    // it counts as a length mismatch and not as damage.
    writeFile(medium() / "short.tx_", compressed.substr(0, compressed.size() / 2));
    writeFile(medium() / "-v", compressed);  // expand takes no options
    // A path below this file runs through something that is no folder, a different problem from
    // the path below "missing", where nothing exists.
    writeFile(out() / "file", "a file, not a folder");
    struct Case {
        fs::path compressed;
        fs::path destination;
        ExpandProblem problem;
    };
    // The names "-v" and "-o" look like options and must be taken as files. "-v" is given without
    // a folder and is found because the medium is the current folder.
    for (const Case& c :
         {Case{medium() / "readme.tx_", out() / "readme.txt", ExpandProblem::None},
          Case{"-v", out() / "-o", ExpandProblem::None},
          Case{medium() / "absent.tx_", out() / "absent.txt", ExpandProblem::CompressedFileMissing},
          Case{medium() / "garbage.tx_", out() / "garbage.txt", ExpandProblem::CompressedFileDamaged},
          Case{medium() / "short.tx_", out() / "short.txt", ExpandProblem::LengthMismatch},
          Case{medium() / "readme.tx_", out() / "missing/readme.txt",
               ExpandProblem::DestinationFolderMissing},
          Case{medium() / "readme.tx_", out() / "file/readme.txt",
               ExpandProblem::DestinationNotAFolder}}) {
        SCOPED_TRACE(c.compressed.string() + " -> " + c.destination.string());
        const platform::ExpandResult result = expand.expand(c.compressed, c.destination);
        EXPECT_EQ(result.problem, c.problem) << result.detail;
        if (c.problem == ExpandProblem::None)
            EXPECT_EQ(readFile(c.destination), contents.at("readme.txt"));
        else
            EXPECT_FALSE(fs::exists(c.destination));
    }
    const platform::ExpandResult noProgram =
        platform::ExpandProgram(QString::fromStdString((home() / "no-expand").string()))
            .expand(medium() / "readme.tx_", out() / "x");
    EXPECT_EQ(noProgram.problem, ExpandProblem::ProgramMissing);
}

// Rewording a message of expand changes nothing: the exit status names the problem, and the
// words stay as detail.
TEST_F(ExpandCommandTest, TheExitStatusAloneNamesTheProblem) {
    platform::ExpandProgram standIn{QStringLiteral(EXPAND_STAND_IN)};
    // The status travels as the name of the compressed file, which is the program's first
    // argument: for a status of 3 it gets "3" and exits with 3.
    for (const platform::ExpandExit& exit : platform::kExpandExits) {
        SCOPED_TRACE(exit.status);
        const platform::ExpandResult result = standIn.expand(std::to_string(exit.status), out() / "x");
        EXPECT_EQ(result.problem, exit.problem);
        EXPECT_EQ(result.detail, "words that name no problem");
    }
    // These statuses are not in the table, so they must fall back to the general problem.
    for (const int outside : {platform::kExpandUsageStatus, 10, 127})
        EXPECT_EQ(standIn.expand(std::to_string(outside), out() / "x").problem, ExpandProblem::Failed)
            << outside;
}

// A medium file that never delivers its data (a pipe that nobody writes) holds expand up until its
// time limit runs out on the layer's clock; then it is killed, and the event loop ran meanwhile.
TEST_F(ExpandCommandTest, AnExpandThatRunsPastItsTimeLimitIsKilled) {
    const fs::path stalled = medium() / "stalled.tx_";
    ASSERT_EQ(::mkfifo(stalled.c_str(), 0600), 0);
    platform::ExpandProgram limited{QStringLiteral(VANTREL_BIN_DIR "/expand"), 5000};
    bool loopRan = false;
    // Queued before expand is called, so it fires in the event loop that runs while expand waits.
    // The two steps add up to the limit of 5000 ms given above.
    QTimer::singleShot(0, [&] {
        loopRan = true;
        advance(4999);
        advance(1);
    });

    const platform::ExpandResult result = limited.expand(stalled, out() / "readme.txt");

    EXPECT_TRUE(loopRan);
    EXPECT_EQ(result.problem, ExpandProblem::TimedOut);
    EXPECT_EQ(result.detail, "expand did not finish within 5 seconds and was stopped");
    EXPECT_FALSE(fs::exists(out() / "readme.txt"));
    // Opening a pipe for writing without blocking fails when no process has it open for reading,
    // so -1 shows that the child no longer holds it.
    const int writer = ::open(stalled.c_str(), O_WRONLY | O_NONBLOCK);
    EXPECT_EQ(writer, -1) << "expand still has the pipe open";
    if (writer >= 0) ::close(writer);
}

// A file size limit makes writes fail as on a full disk; the child inherits it.
TEST_F(ExpandCommandTest, AFullDiskIsReportedAsSuch) {
    writeMedium();
    // A write beyond the limit raises SIGXFSZ, which by default ends the process. An ignored
    // signal stays ignored in a program that is started, so expand sees a failed write instead.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
    // without privileges.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const platform::ExpandResult result = expand.expand(medium() / "readme.tx_", out() / "readme.txt");
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousSignal);
    EXPECT_EQ(result.problem, ExpandProblem::DiskFull) << result.detail;
    EXPECT_FALSE(fs::exists(out() / "readme.txt"));
}

TEST_F(ExpandCommandTest, AReadOnlyDestinationIsRefused) {
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
    writeMedium();
    // Without the write bit the folder can still be listed and entered, but no file can be created
    // in it. The bit is given back before the check so that the folder can be cleaned up.
    fs::permissions(out(), fs::perms::owner_read | fs::perms::owner_exec);
    const platform::ExpandResult result = expand.expand(medium() / "readme.tx_", out() / "readme.txt");
    fs::permissions(out(), fs::perms::owner_all);
    EXPECT_EQ(result.problem, ExpandProblem::DestinationRefused) << result.detail;
}

}  // namespace
