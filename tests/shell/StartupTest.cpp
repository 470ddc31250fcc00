// SPDX-License-Identifier: GPL-3.0-or-later
// What the first windows load and start while they are drawn; an executable of its own, so that
// no other test has loaded a plugin first. Each costs start-up time and memory (bench/startup).
#include "ProgramFixture.h"

#include "vantrel/Windows.h"
#include "vantrel/shell/Form1.h"
#include "vantrel/shell/Form3.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <link.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using vantrel::shell::Form1;
using vantrel::shell::Form3;

namespace {

// The paths of the shared objects in the process.
std::vector<std::filesystem::path> loadedObjects() {
    std::vector<std::filesystem::path> objects;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t /*size*/, void* found) {
            static_cast<std::vector<std::filesystem::path>*>(found)->emplace_back(info->dlpi_name);
            return 0;
        },
        &objects);
    return objects;
}

// The file names of Qt's image plugins in the process.
std::vector<std::string> loadedImagePlugins() {
    std::vector<std::string> plugins;
    for (const std::filesystem::path& object : loadedObjects())
        if (object.parent_path().filename() == "imageformats")
            plugins.push_back(object.filename().string());
    return plugins;
}

// The file names of the loaded objects that start with one of `names`.
std::vector<std::string> loadedOf(std::initializer_list<std::string_view> names) {
    std::vector<std::string> found;
    for (const std::filesystem::path& object : loadedObjects())
        for (const std::string_view name : names)
            if (object.filename().string().starts_with(name)) found.push_back(object.filename().string());
    return found;
}

// Font files and fontconfig's caches, which Qt maps once it draws text.
bool fontsMapped() {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const std::filesystem::path path = line.substr(std::min(line.find('/'), line.size()));
        if (line.find("/fontconfig/") != std::string::npos || path.extension() == ".ttf" ||
            path.extension() == ".otf")
            return true;
    }
    return false;
}

int pooledThreads() {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name == "Thread (pooled)") ++count;
    }
    return count;
}

class StartupTest : public ProgramFixture {
protected:
    StartupTest() {
        vantrel::registerWindows(platform::forms());
        // Threads that an earlier test's painting started end here.
        QThreadPool::globalInstance()->waitForDone();
    }
};

// The version label follows the first frame: its text would have Qt start its font system before
// the picture could show.
TEST_F(StartupTest, TheSplashsFirstFrameDrawsNoTextAndTheVersionFollows) {
    Form3* splash = platform::forms().show<Form3>();
    splash->grab();
    EXPECT_FALSE(fontsMapped());
    EXPECT_FALSE(splash->Label2->isVisible());
    QCoreApplication::processEvents();
    EXPECT_TRUE(splash->Label2->isVisible());
}

// The icon is an ICO, which Qt reads through its plugin; the splash picture is a BMP, which Qt
// reads itself. Its picture is copied, not tiled across Qt's thread pool.
TEST_F(StartupTest, TheSplashLoadsTheIconsPluginAloneAndIsDrawnOnTheGuiThread) {
    platform::forms().show<Form3>()->grab();
    EXPECT_THAT(loadedImagePlugins(), ElementsAre("libqico.so"));
    EXPECT_EQ(pooledThreads(), 0);
}

// The SVG module, and librsvg with the libraries below it, is loaded with the first drawing read.
TEST_F(StartupTest, TheFirstWindowsLoadNoLibraryOfTheSvgDrawings) {
    platform::forms().show<Form3>();
    advance(4000);
    ASSERT_TRUE(platform::forms().isOpen<Form1>());
    platform::forms().find<Form1>()->grab();
    EXPECT_THAT(loadedOf({"vantrel-svg", "librsvg", "libcairo", "libpango", "libxml2"}), IsEmpty());
}

// Its menu bar's overflow button would have every image plugin loaded for its icon.
TEST_F(StartupTest, TheMainWindowLoadsNoFurtherImagePlugin) {
    platform::forms().show<Form3>();
    advance(4000);
    ASSERT_TRUE(platform::forms().isOpen<Form1>());
    platform::forms().find<Form1>()->grab();
    EXPECT_THAT(loadedImagePlugins(), ElementsAre("libqico.so"));
    EXPECT_EQ(pooledThreads(), 0);
}

}  // namespace
