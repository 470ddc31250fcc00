// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"
#include "Sandbox.h"

#include "platform/settings/SettingsStore.h"
#include "vantrel/logo/bitmap/LogoBitmap.h"

#include <chrono>
#include <csignal>
#include <iostream>
#include <random>
#include <set>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kKills = 200;
// Far more than the kills need: a writer that ends before every kill is a failure, not a loop.
constexpr int kRuns = 20 * kKills;

ChildRun runOf(const std::vector<std::string>& command) {
    return ChildRun(command.front(), {command.begin() + 1, command.end()});
}

struct Stopped {
    int signal = 0;                    // the signal that ended the child, or 0 when it exited
    std::chrono::microseconds ranFor;  // how long a child that exited ran
};

// Starts the command and sends the signal at the moment `after`, unless the child has ended by then.
Stopped stop(const std::vector<std::string>& command, int signal, std::chrono::microseconds after) {
    ChildProcess child(runOf(command));
    const auto started = std::chrono::steady_clock::now();
    if (!child.endsWithin(after)) child.signal(signal);
    return {child.wait().signal, std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now() - started)};
}

int runToEnd(const std::vector<std::string>& command) { return runChild(runOf(command)).exitCode; }

std::vector<std::string> straysIn(const fs::path& folder, const std::set<std::string>& expected) {
    std::vector<std::string> strays;
    for (const std::string& name : namesIn(folder))
        if (!expected.count(name)) strays.push_back(name);
    return strays;
}

// Kills a writer at random moments until it has been killed kKills times mid-run; each kill may
// leave at most the one partial file that the next write into the folder removes, and what stands
// under the final name is always whole. A writer that ran to its end before the kill bounds the
// next moments by its run time, so that the kills keep landing mid-run when the machine gets
// quieter than it was when the run was first timed.
class KillTest : public SandboxTest {
protected:
    template <typename Whole>
    static void killRepeatedly(const std::string& writer, const std::vector<std::string>& command,
                               const fs::path& folder, std::chrono::microseconds longest,
                               const std::set<std::string>& expected, const Whole& isWhole) {
        std::mt19937 random(9);
        int stale = 0;
        int kills = 0;
        for (int runs = 0; kills < kKills; ++runs) {
            ASSERT_LT(runs, kRuns) << writer << ": only " << kills << " kills landed mid-run";
            const auto moment = std::uniform_int_distribution<long>(0, longest.count())(random);
            const Stopped stopped = stop(command, SIGKILL, std::chrono::microseconds(moment));
            if (stopped.signal == SIGKILL)
                ++kills;
            else
                longest = stopped.ranFor;
            const std::vector<std::string> strays = straysIn(folder, expected);
            ASSERT_LE(strays.size(), 1u) << "kill " << kills << ": " << strays.front();
            stale += static_cast<int>(strays.size());
            ASSERT_NO_FATAL_FAILURE(isWhole()) << writer << ", kill " << kills;
        }
        std::cout << writer << ": " << kKills << " kills left " << stale
                  << " stale partial files, each removed by the next write\n";
    }
};

// Each writer, staging its file under a name or unnamed until it is linked in; each of the four
// runs as a test of its own, so that their kills go on side by side.
class StagedWriterKillTest : public KillTest, public testing::WithParamInterface<std::string> {};

TEST_P(StagedWriterKillTest, TheTransformLeavesNothingBehind) {
    const std::string& staging = GetParam();
    std::vector<std::uint8_t> logo(vantrel::logo::logoLength);
    for (std::size_t i = 0; i < logo.size(); ++i) logo[i] = static_cast<std::uint8_t>(i * 13);
    const fs::path transformed = sandbox.root() / ("transform-" + staging);
    writeFile(transformed / "source.sys", std::string(logo.begin(), logo.end()));
    const fs::path target = transformed / "logo.sys";
    const auto logoWhole = [&] {
        if (fs::exists(target)) {
            ASSERT_EQ(fs::file_size(target), vantrel::logo::logoLength);
        }
    };
    const std::vector<std::string> transform = {WRITER_CHILD, "transform", staging, transformed.string()};
    const std::set<std::string> logoFiles = {"source.sys", "logo.sys"};
    ASSERT_NO_FATAL_FAILURE(
        killRepeatedly("transform, " + staging, transform, transformed, 20ms, logoFiles, logoWhole));
    vantrel::logo::transformLogo((transformed / "source.sys").string(), target.string(), 0, false);
    EXPECT_EQ(namesIn(transformed), (std::vector<std::string>{"logo.sys", "source.sys"}));
}

TEST_P(StagedWriterKillTest, TheSettingsWriteLeavesNothingBehind) {
    const std::string& staging = GetParam();
    const fs::path configured = sandbox.root() / ("settings-" + staging);
    fs::create_directories(configured);
    platform::SettingsStore store(configured / "settings");
    const auto readable = [&] { ASSERT_NO_THROW(store.read("a", "b", "c", "")); };
    const std::vector<std::string> settings = {WRITER_CHILD, "settings", staging, configured.string()};
    const std::set<std::string> settingsFiles = {"settings", "settings.lock"};
    ASSERT_NO_FATAL_FAILURE(
        killRepeatedly("settings write, " + staging, settings, configured, 20ms, settingsFiles, readable));
    store.write("a", "b", "c", "d");
    EXPECT_EQ(namesIn(configured), (std::vector<std::string>{"settings", "settings.lock"}));
}

std::string stagingName(const testing::TestParamInfo<std::string>& staging) { return staging.param; }

INSTANTIATE_TEST_SUITE_P(Staging, StagedWriterKillTest, testing::Values("unnamed", "named"), stagingName);

TEST_F(KillTest, ExpandLeavesNothingBehindWhenKilledOrStopped) {
    const auto folder = [&] { return sandbox.root() / "target"; };
    std::mt19937 random(10);
    std::string content;
    while (content.size() < (std::size_t{1} << 20)) content += std::to_string(random()) + " ";
    const fs::path medium = sandbox.root() / "medium";
    writeFile(medium / "big.da", content);
    ASSERT_EQ(runToEnd({"/usr/bin/mscompress", (medium / "big.da").string()}), 0);
    const std::vector<std::string> command = {OUR_EXPAND, (medium / "big.da_").string(),
                                              (folder() / "big.dat").string()};
    fs::create_directories(folder());
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(runToEnd(command), 0);
    const auto whole =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    const fs::perms mode = fs::status(folder() / "big.dat").permissions();
    // Whole, and with its mode from the start: a file linked in before its mode was set would
    // stand there with the staging file's.
    const auto expandedWhole = [&] {
        ASSERT_TRUE(fs::exists(folder() / "big.dat"));
        ASSERT_EQ(fs::file_size(folder() / "big.dat"), content.size());
        ASSERT_EQ(fs::status(folder() / "big.dat").permissions(), mode);
    };

    ASSERT_NO_FATAL_FAILURE(
        killRepeatedly("expand", command, folder(), whole, {"big.dat"}, expandedWhole));
    // A run to the end removes the partial file that the last kill may have left.
    ASSERT_EQ(runToEnd(command), 0);
    fs::remove(folder() / "big.dat");
    // Each signal must once stop expand before its commit; on a busy machine expand may finish
    // first, or be stopped just after, so sooner and sooner until it is.
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        auto after = whole / 2;
        for (bool stoppedMidway = false; !stoppedMidway; after /= 2) {
            ASSERT_GT(after.count(), 0) << "expand always ended before the signal";
            const bool signalled = stop(command, signal, after).signal == signal;
            stoppedMidway = signalled && namesIn(folder()).empty();
            if (!stoppedMidway) {
                ASSERT_EQ(namesIn(folder()), std::vector<std::string>{"big.dat"});
                ASSERT_NO_FATAL_FAILURE(expandedWhole());
                fs::remove(folder() / "big.dat");
            }
        }
    }
    ASSERT_EQ(runToEnd(command), 0);
    EXPECT_EQ(namesIn(folder()), std::vector<std::string>{"big.dat"});
    EXPECT_EQ(readFile(folder() / "big.dat"), content);
}

}  // namespace
