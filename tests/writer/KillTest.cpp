#include "Sandbox.h"

#include "platform/core/SettingsStore.h"
#include "vantrel/logo/LogoBitmap.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <random>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kKills = 200;

pid_t spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int error = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(error, 0) << arguments[0];
    return child;
}

// The signal that ended the child, or 0 when it exited.
int stop(pid_t child, int signal, std::chrono::microseconds after) {
    std::this_thread::sleep_for(after);
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

int runToEnd(const std::vector<std::string>& arguments) {
    int status = 0;
    ::waitpid(spawn(arguments), &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> straysIn(const fs::path& folder, const std::set<std::string>& expected) {
    std::vector<std::string> strays;
    for (const std::string& name : namesIn(folder))
        if (!expected.count(name)) strays.push_back(name);
    return strays;
}

// Kills a writer at random moments until it has been killed kKills times mid-run; each kill may
// leave at most the one partial file that the next write into the folder removes, and what stands
// under the final name is always whole.
class KillTest : public SandboxTest {
protected:
    template <typename Whole>
    static void killRepeatedly(const std::string& writer, const std::vector<std::string>& command,
                               const fs::path& folder,
                               std::chrono::microseconds longest,
                               const std::set<std::string>& expected, const Whole& isWhole) {
        std::mt19937 random(9);
        std::uniform_int_distribution<long> moment(0, longest.count());
        int stale = 0;
        for (int kills = 0; kills < kKills;) {
            const pid_t child = spawn(command);
            if (stop(child, SIGKILL, std::chrono::microseconds(moment(random))) == SIGKILL) ++kills;
            const std::vector<std::string> strays = straysIn(folder, expected);
            ASSERT_LE(strays.size(), 1u) << "kill " << kills << ": " << strays.front();
            stale += static_cast<int>(strays.size());
            isWhole();
        }
        std::cout << writer << ": " << kKills << " kills left " << stale
                  << " stale partial files, each removed by the next write\n";
    }
};

TEST_F(KillTest, TheTransformAndTheSettingsWriteLeaveNothingBehind) {
    std::vector<std::uint8_t> logo(vantrel::logo::logoLength);
    for (std::size_t i = 0; i < logo.size(); ++i) logo[i] = static_cast<std::uint8_t>(i * 13);
    for (const std::string staging : {"unnamed", "named"}) {
        SCOPED_TRACE(staging);
        const fs::path transformed = sandbox.root() / ("transform-" + staging);
        writeFile(transformed / "source.sys", std::string(logo.begin(), logo.end()));
        const fs::path target = transformed / "logo.sys";
        killRepeatedly("transform, " + staging, {WRITER_CHILD, "transform", staging, transformed.string()}, transformed, 20ms,
                       {"source.sys", "logo.sys"}, [&] {
                           if (fs::exists(target)) {
                               ASSERT_EQ(fs::file_size(target), vantrel::logo::logoLength);
                           }
                       });
        vantrel::logo::transformLogo((transformed / "source.sys").string(), target.string(), 0, false);
        EXPECT_EQ(namesIn(transformed), (std::vector<std::string>{"logo.sys", "source.sys"}));

        const fs::path configured = sandbox.root() / ("settings-" + staging);
        fs::create_directories(configured);
        platform::SettingsStore store(configured / "settings");
        killRepeatedly("settings write, " + staging, {WRITER_CHILD, "settings", staging, configured.string()}, configured, 20ms,
                       {"settings", "settings.lock"},
                       [&] { EXPECT_NO_THROW(store.read("a", "b", "c", "")); });
        store.write("a", "b", "c", "d");
        EXPECT_EQ(namesIn(configured), (std::vector<std::string>{"settings", "settings.lock"}));
    }
}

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
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    const auto expandedWhole = [&] { ASSERT_EQ(fs::file_size(folder() / "big.dat"), content.size()); };

    killRepeatedly("expand", command, folder(), whole, {"big.dat"}, expandedWhole);
    fs::remove(folder() / "big.dat");
    // Each signal must once stop expand before its commit; on a busy machine expand may finish
    // first, or be stopped just after, so sooner and sooner until it is.
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        auto after = whole / 2;
        for (bool stoppedMidway = false; !stoppedMidway; after /= 2) {
            const bool signalled = stop(spawn(command), signal, after) == signal;
            ASSERT_LE(namesIn(folder()).size(), 1u);
            stoppedMidway = signalled && namesIn(folder()).empty();
            if (!stoppedMidway) {
                expandedWhole();
                fs::remove(folder() / "big.dat");
            }
        }
    }
    ASSERT_EQ(runToEnd(command), 0);
    EXPECT_EQ(namesIn(folder()), std::vector<std::string>{"big.dat"});
    EXPECT_EQ(readFile(folder() / "big.dat"), content);
}

}  // namespace
