// SPDX-License-Identifier: GPL-3.0-or-later
#include "CountingWait.h"

#include "platform/process/ChildProgram.h"
#include "platform/process/DetachedChild.h"
#include "platform/process/ServingChild.h"
#include "platform/base/Failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

using platform::ChildRequest;
using platform::ChildResult;

namespace {

// Runs real child programs through the three ways of starting one and checks what comes back:
// runChild collects a whole run, a ServingChild lives until it is stopped or ends, and
// startDetached lets go of the program at once. Ordinary tools such as printf, tee and cat play
// the children, and CHILD_STAND_IN names the one that exits, kills itself or serves on demand.
// Where a test itself polls for a process, an answer or a file, it gives up after sixty seconds,
// so that a fault fails the test and does not hang it.
std::string textOf(const ChildResult& result) { return {result.output.begin(), result.output.end()}; }

// Waits for a process that is not ours to end, for a minute at most: one that outlives that is
// left running.
void waitForEndOf(pid_t pid) {
    // A pidfd turns readable when its process terminates, so poll can wait even for a process that
    // waitpid would refuse as no child of the caller.
    const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (ended < 0) return;  // already gone
    pollfd watched{ended, POLLIN, 0};
    ::poll(&watched, 1, 60000);
    ::close(ended);
}

// Gone, or a zombie that whoever adopted it has not reaped yet.
bool hasEnded(pid_t pid) {
    // The stat entry goes away once the process is reaped, so a file that does not open counts as
    // ended.
    FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!file) return true;
    char state = '?';
    // The starred fields are skipped and not counted, so one stored letter is full success: "412
    // (sleep) Z ..." gives 1 and 'Z'.
    const int read = std::fscanf(file, "%*d (%*[^)]) %c", &state);
    std::fclose(file);
    return read == 1 && state == 'Z';
}

TEST(ChildProgramTest, ArgumentsReachTheChildAsTheyStandWithOnlyTheGivenEnvironment) {
    // A shell would have run the $(...) and expanded the star; the bar in the output shows where
    // one argument ends and the next begins.
    const ChildResult echoed = platform::runChild({{"printf", "%s|%s", "$(echo hi); ls *", "-n"}, {}, {}});
    EXPECT_TRUE(echoed.succeeded());
    EXPECT_EQ(textOf(echoed), "$(echo hi); ls *|-n");

    // env prints all that it was given, so the exact match also proves that nothing was inherited
    // from the test.
    const ChildResult environment = platform::runChild({{"env"}, {"ONLY=this one"}, {}});
    EXPECT_EQ(textOf(environment), "ONLY=this one\n");
}

TEST(ChildProgramTest, LargeInputAndOutputPassWithoutEitherPipeFilling) {
    // Three MiB is far more than a pipe holds. tee writes every block to both outputs while it
    // reads, so a runner that sent all the input first, or drained one output before the other,
    // would block for good.
    std::vector<std::uint8_t> input(3 << 20);
    // 7 is odd, so the bytes run through all 256 values before they repeat, and a lost or swapped
    // piece shows in the comparison.
    for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<std::uint8_t>(i * 7);
    const ChildResult copied = platform::runChild({{"tee", "/dev/stderr"}, {}, input});
    EXPECT_TRUE(copied.succeeded());
    EXPECT_EQ(copied.output, input);
    EXPECT_EQ(copied.errors.size(), input.size());
}

TEST(ChildProgramTest, StatusesAndAMissingProgramAreTold) {
    EXPECT_EQ(platform::runChild({{CHILD_STAND_IN, "no", "exit", "3"}, {}, {}}).exitStatus, 3);
    // Death by a signal leaves no exit status, and -1 is what tells it.
    EXPECT_EQ(platform::runChild({{CHILD_STAND_IN, "", "kill"}, {}, {}}).exitStatus, -1);
    try {
        platform::runChild({{"no-such-program-here"}, {}, {}});
        ADD_FAILURE() << "it started";
    } catch (const platform::Failure& failure) {
        EXPECT_EQ(failure.code(), platform::FailureCode::FileNotFound);
        EXPECT_NE(failure.description().find("no-such-program-here"), std::string::npos);
    }
}

// The waiting gets its turns while the child runs; when the limit runs out the child is killed
// and the step says so. A child that ends first never times out.
TEST(ChildProgramTest, AChildPastItsTimeLimitIsStoppedAndTheWaitingHadItsTurns) {
    CountingWait waiting(3);
    // The installed CountingWait ends the limit after three turns whatever its length, so the 5000
    // ms are not waited for; they show only in the text, as "5 seconds".
    const ChildRequest stalled{{"sleep", "600"}, {}, {}, std::chrono::milliseconds(5000)};
    const ChildResult result = platform::runChild(stalled);
    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(result.succeeded());
    EXPECT_GE(waiting.turns, 3);
    EXPECT_EQ(platform::timeLimitText(stalled), "sleep did not finish within 5 seconds and was stopped");

    // Installs itself in place of `waiting`, with about a billion turns, far more than `true` can
    // use up.
    CountingWait generous(1 << 30);
    EXPECT_TRUE(platform::runChild({{"true"}, {}, {}}).succeeded());
}

TEST(ChildProgramTest, AServingChildRunsUntilStoppedAndTellsWhatItWrote) {
    platform::ServingChild serving({{CHILD_STAND_IN, "ready", "serve"}, {}, {}});
    EXPECT_TRUE(serving.running());
    EXPECT_EQ(serving.waitUntil([&] { return serving.messages() == "ready\n"; }),
              platform::ServingChild::Wait::Ready);
    EXPECT_EQ(serving.stop(), -1);  // ended by SIGTERM
    EXPECT_FALSE(serving.running());

    platform::ServingChild failing({{CHILD_STAND_IN, "cannot", "exit", "1"}, {}, {}});
    // The condition never holds, so only the child's own end can finish this wait.
    EXPECT_EQ(failing.waitUntil([] { return false; }), platform::ServingChild::Wait::Ended);
    EXPECT_EQ(failing.stop(), 1);
    EXPECT_EQ(failing.messages(), "cannot\n");

    EXPECT_THROW(platform::ServingChild({{"no-such-program-here"}, {}, {}}), platform::Failure);
}

// A program killed outright leaves no serving child behind.
TEST(ChildProgramTest, AServingChildEndsWithTheProgramThatStartedIt) {
    // The pipe tells when the serving child exists: the forked program writes only after the
    // constructor has returned, so /proc is not read too early.
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    const pid_t program = ::fork();
    if (program == 0) {
        platform::ServingChild serving({{"sleep", "600"}, {}, {}});
        const pid_t pid = ::getpid();
        [[maybe_unused]] auto written = ::write(told[1], &pid, sizeof pid);
        ::pause();
        ::_exit(0);
    }
    ::close(told[1]);
    // The value is not needed, since fork gave the pid already; a read of full size is the signal.
    pid_t ignored = 0;
    ASSERT_EQ(::read(told[0], &ignored, sizeof ignored), ssize_t(sizeof ignored));
    ::close(told[0]);
    // The serving child is the only child of the program.
    const std::string children =
        "/proc/" + std::to_string(program) + "/task/" + std::to_string(program) + "/children";
    std::string pidText;
    {
        FILE* file = std::fopen(children.c_str(), "r");
        ASSERT_NE(file, nullptr);
        char buffer[64] = {};
        ASSERT_NE(std::fgets(buffer, sizeof buffer, file), nullptr);
        std::fclose(file);
        pidText = buffer;
    }
    // The list parts its pids with spaces, and stol stops at the first one: "4711 " gives 4711.
    const pid_t served = static_cast<pid_t>(std::stol(pidText));
    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
    // SIGKILL let no destructor run in the program, so the serving child has to end without its
    // help. By now it is no child of this process either, hence the pidfd and not waitpid.
    waitForEndOf(served);
    EXPECT_TRUE(hasEnded(served)) << "the serving child outlived its program";
}

// One that talks has its standard input and output on the layer's socket; its errors are still kept.
TEST(ChildProgramTest, AServingChildThatTalksAnswersOnItsSocket) {
    platform::ServingChild echo({{"cat"}, {}, {}}, {.talks = true});
    ASSERT_GE(echo.talk(), 0);
    // Without MSG_NOSIGNAL a child that had already closed its end would kill the whole test
    // program by SIGPIPE.
    ASSERT_EQ(::send(echo.talk(), "QMP\n", 4, MSG_NOSIGNAL), 4);
    std::string heard;
    char buffer[16];
    pollfd answer{echo.talk(), POLLIN, 0};
    // A stream may hand over the four bytes in pieces, so the loop gathers them until all are
    // there, a minute passes in silence, or the other end closes.
    while (heard.size() < 4 && ::poll(&answer, 1, 60000) == 1) {
        const ssize_t got = ::recv(echo.talk(), buffer, sizeof buffer, 0);
        if (got <= 0) break;
        heard.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(heard, "QMP\n");
    ::shutdown(echo.talk(), SHUT_WR);  // cat ends at the end of its input
    EXPECT_TRUE(echo.endsWithin(std::chrono::seconds(60)));
    EXPECT_EQ(echo.exitStatus(), 0);

    platform::ServingChild complaining({{CHILD_STAND_IN, "busy", "serve"}, {}, {}}, {.talks = true});
    EXPECT_EQ(complaining.waitUntil([&] { return complaining.messages() == "busy\n"; }),
              platform::ServingChild::Wait::Ready);
    EXPECT_FALSE(complaining.ended());
    // The signal is only sent here; endsWithin waits for the end before the status is asked for.
    complaining.signal(SIGKILL);
    EXPECT_TRUE(complaining.endsWithin(std::chrono::seconds(60)));
    EXPECT_EQ(complaining.exitStatus(), -1);
}

// A detached program runs on its own: the layer has no child left to collect.
TEST(ChildProgramTest, ADetachedProgramIsNoChildOfTheLayer) {
    const std::filesystem::path mark =
        std::filesystem::temp_directory_path() / ("vantrel-detached-" + std::to_string(::getpid()));
    platform::startDetached({"touch", mark.string()});
    // With WNOHANG a living child would give 0 and a dead one its pid; -1 with ECHILD means that
    // there is no child at all.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);  // a fault's only
    // Nothing is left to wait on, so the file that touch makes is the only sign that the program
    // ran.
    while (!std::filesystem::exists(mark) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // remove returns false when there was no file, so this both checks the mark and clears it
    // away.
    EXPECT_TRUE(std::filesystem::remove(mark));

    // Detached or not, a program that cannot be started is still reported to the caller, with its
    // name as the path.
    try {
        platform::startDetached({"no-such-program-here", "x"});
        ADD_FAILURE() << "a missing program started";
    } catch (const platform::Failure& failure) {
        EXPECT_EQ(failure.code(), platform::FailureCode::FileNotFound);
        EXPECT_EQ(failure.path(), "no-such-program-here");
    }
}

}  // namespace
