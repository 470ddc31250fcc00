// SPDX-License-Identifier: GPL-3.0-or-later
#include "Sandbox.h"

#include "platform/base/Failure.h"
#include "platform/drives/LayerPrograms.h"

#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// This test's own executable stands in for a layer program that lies beside the running one.
std::string ownName() { return fs::read_symlink("/proc/self/exe").filename().string(); }

TEST(LayerPrograms, ComeFromBesideTheProgramElseFromTheUsersFolder) {
    Sandbox sandbox;
    EXPECT_EQ(platform::layerProgram(ownName()), fs::read_symlink("/proc/self/exe"));
    // A name with no file beside the test falls back to the folder in the user's data. The path
    // comes back though nothing was installed there, so the result is no proof that the program
    // exists.
    EXPECT_EQ(platform::layerProgram("no-such-viewer"), sandbox.data() / "vantrel/bin/no-such-viewer");
}

TEST(LayerPrograms, InstallingKeepsARunnableCopyForTheUser) {
    Sandbox sandbox;
    const fs::path kept = platform::installLayerProgram(ownName());
    EXPECT_EQ(kept, sandbox.data() / "vantrel/bin" / ownName());
    // Equal sizes stand for a complete copy; the check after it asks for execute permission,
    // without which the copy could not be started.
    EXPECT_EQ(fs::file_size(kept), fs::file_size(fs::read_symlink("/proc/self/exe")));
    EXPECT_EQ(access(kept.c_str(), X_OK), 0);
    EXPECT_EQ(platform::installLayerProgram(ownName()), kept) << "an older copy is replaced";
}

TEST(LayerPrograms, AProgramThatIsNotThereCannotBeInstalled) {
    Sandbox sandbox;
    try {
        platform::installLayerProgram("no-such-viewer");
        // FAIL records the error and returns, so the handler below sees only what
        // installLayerProgram threw.
        FAIL() << "installed a program that does not exist";
    } catch (const platform::Failure& failure) {
        EXPECT_EQ(failure.code(), platform::FailureCode::FileNotFound);
    }
}

}  // namespace
