// SPDX-License-Identifier: GPL-3.0-or-later
#include "BootDisks.h"
#include "ChildProcess.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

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

// Runs the program on the disk until its QEMU answers; QEMU's process id, or 0.
pid_t qemuStartedBy(ChildProcess& program, const fs::path& pidFile) {
    if (!pollUntil([&] { return fs::exists(pidFile) || program.endsWithin(0us); }) || !fs::exists(pidFile))
        return 0;
    pid_t qemu = 0;
    std::ifstream(pidFile) >> qemu;
    return qemu;
}

// Waits for a killed program's QEMU, reported to the test as the subreaper; kills it on a fault.
bool endedByTheKill(pid_t qemu) {
    int status = 0;
    const bool ended = pollUntil([&] { return ::waitpid(qemu, &status, WNOHANG) == qemu; });
    if (!ended) {  // leave no stray machine on a failure
        ::kill(qemu, SIGKILL);
        ::waitpid(qemu, &status, 0);
    }
    return ended && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::vector<std::string> qemuFoldersIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("vantrel-qemu-"))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class PreviewKill : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        test_images::makeColourBootDisk(image);
        fs::create_directory(temporary);
        ::setenv("TMPDIR", temporary.c_str(), 1);  // the programs' own, inherited
    }
    void TearDown() override { ::unsetenv("TMPDIR"); }

    ChildRun preview(const fs::path& pidFile) const {
        return ChildRun(PREVIEW_CHILD, {image.string(), pidFile.string()});
    }

    Sandbox sandbox;
    const fs::path image = sandbox.root() / "win95.img";
    const fs::path temporary = sandbox.root() / "tmp";
};

// A killed program cannot quit its QEMU: the parent-death signal ends it.
TEST_F(PreviewKill, AKilledProgramTakesItsQemuAlong) {
    const fs::path pidFile = sandbox.root() / "qemu.pid";
    ChildProcess program(preview(pidFile));
    const pid_t qemu = qemuStartedBy(program, pidFile);
    ASSERT_GT(qemu, 0) << program.wait().errorOutput;
    EXPECT_EQ(commandOf(qemu).rfind("qemu-system-i38", 0), 0u) << commandOf(qemu);

    program.signal(SIGKILL);
    EXPECT_EQ(program.wait().signal, SIGKILL);
    EXPECT_TRUE(endedByTheKill(qemu));
}

// The folder that a killed program leaves, with QEMU's overlay in it, goes at the next start; a
// running program's folder and folders of other names stay.
TEST_F(PreviewKill, AKilledProgramsFolderIsRemovedAtTheNextStart) {
    const fs::path firstPid = sandbox.root() / "first.pid";
    ChildProcess first(preview(firstPid));
    const pid_t firstQemu = qemuStartedBy(first, firstPid);
    ASSERT_GT(firstQemu, 0) << first.wait().errorOutput;
    first.signal(SIGKILL);
    first.wait();
    ASSERT_TRUE(endedByTheKill(firstQemu));
    const std::vector<std::string> left = qemuFoldersIn(temporary);
    ASSERT_EQ(left.size(), 1u);
    const std::string running = "vantrel-qemu-" + std::to_string(::getpid()) + "-running";
    for (const std::string& name : {running, std::string("vantrel-qemu-notes")})
        fs::create_directory(temporary / name);

    const fs::path secondPid = sandbox.root() / "second.pid";
    ChildProcess second(preview(secondPid));
    const pid_t secondQemu = qemuStartedBy(second, secondPid);
    ASSERT_GT(secondQemu, 0) << second.wait().errorOutput;
    const std::vector<std::string> now = qemuFoldersIn(temporary);
    second.signal(SIGKILL);
    second.wait();
    EXPECT_TRUE(endedByTheKill(secondQemu));
    EXPECT_EQ(std::count(now.begin(), now.end(), left[0]), 0) << left[0];
    EXPECT_EQ(std::count(now.begin(), now.end(), running), 1);
    EXPECT_EQ(std::count(now.begin(), now.end(), "vantrel-qemu-notes"), 1);
    EXPECT_EQ(now.size(), 3u);  // and the second program's own
}

}  // namespace
