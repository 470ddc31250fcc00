// SPDX-License-Identifier: GPL-3.0-or-later
#include "BootDisks.h"
#include "ChildProcess.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto kFaultDeadline = 120s;  // for a fault only: a loaded machine gets there long before
constexpr auto kPoll = 20ms;

template <typename Condition>
bool pollUntil(const Condition& done) {
    const auto deadline = std::chrono::steady_clock::now() + kFaultDeadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

std::string commandOf(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// A killed program cannot quit its QEMU: the parent-death signal ends it. As the subreaper of
// the program's children, the test is the one that QEMU's end is reported to.
TEST(PreviewKill, AKilledProgramTakesItsQemuAlong) {
    Sandbox sandbox;
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const fs::path image = sandbox.root() / "win95.img";
    test_images::makeColourBootDisk(image);
    const fs::path pidFile = sandbox.root() / "qemu.pid";

    ChildProcess program(ChildRun(PREVIEW_CHILD, {image.string(), pidFile.string()}));
    ASSERT_TRUE(pollUntil([&] { return fs::exists(pidFile) || program.endsWithin(0us); }));
    ASSERT_TRUE(fs::exists(pidFile)) << program.wait().errorOutput;
    pid_t qemu = 0;
    std::ifstream(pidFile) >> qemu;
    ASSERT_GT(qemu, 0);
    EXPECT_EQ(commandOf(qemu).rfind("qemu-system-i38", 0), 0u) << commandOf(qemu);

    program.signal(SIGKILL);
    EXPECT_EQ(program.wait().signal, SIGKILL);
    int status = 0;
    const bool ended = pollUntil([&] { return ::waitpid(qemu, &status, WNOHANG) == qemu; });
    EXPECT_TRUE(ended);
    EXPECT_TRUE(ended && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    if (!ended) {  // leave no stray machine on a failure
        ::kill(qemu, SIGKILL);
        ::waitpid(qemu, &status, 0);
    }
}

}  // namespace
