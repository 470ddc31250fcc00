// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskImages.h"
#include "DriveFailures.h"
#include "ImageVolumes.h"
#include "Sandbox.h"

#include "platform/base/Failure.h"
#include "platform/image/ImageExport.h"
#include "platform/image/ImageVolume.h"
#include "platform/image/VolumeLocator.h"

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;
namespace disk = platform::disk;
using platform::Failure;
using platform::FailureCode;
using namespace test_images;

namespace {

// An mtools tool ahead of the real one on PATH that does the real tool's work, or none, and then
// fails as a write error part-way through does.
class FailingToolTest : public SandboxTest {
protected:
    void SetUp() override {
        image = sandbox.root() / "win95.img";
        makeBareVolume(image, 12, 2880);
        putFile(image, 0, "LOGO.SYS", "old startup");
        // Copied into a string, because the setenv calls that follow may overwrite what getenv
        // points to.
        path = std::getenv("PATH");
    }
    // Runs after a failed test too, so that later tests in the same process find the real tools
    // again.
    void TearDown() override { ::setenv("PATH", path.c_str(), 1); }
    // Writes a script under the tool's name and puts its folder first on PATH. The real tool is
    // called by its full path, since by name the script would find itself; either way it then
    // prints "Disk full" and exits with 1.
    void failing(const std::string& tool, bool doesItsWork) {
        const fs::path tools = sandbox.root() / "tools";
        fs::create_directories(tools);
        std::ofstream(tools / tool) << "#!/bin/sh\n"
                                    << (doesItsWork ? "/usr/bin/" + tool + " \"$@\"\n" : "")
                                    << "echo 'Disk full' >&2\nexit 1\n";
        fs::permissions(tools / tool, fs::perms::owner_all);
        ::setenv("PATH", (tools.string() + ":" + path).c_str(), 1);
    }
    fs::path image;
    std::string path;
};

TEST_F(FailingToolTest, AFailedStepSaysWhatTheVolumeHoldsNow) {
    struct Case {
        const char* tool;
        bool doesItsWork;
        FailureCode code;
        const char* state;
        std::vector<std::string> names;
    };
    // The tool's message and status are the same in each pair, so the volume itself has to tell
    // what happened: work that was done gives DeviceIo and the new state, work not done gives
    // DiskFull and the old one.
    const Case cases[] = {
        {"mren", true, FailureCode::DeviceIo, "the new file is in place", {"LOGO.SYS"}},
        {"mren", false, FailureCode::DiskFull, "the old file is in place", {"LOGO.SYS"}},
        {"mdel", true, FailureCode::DeviceIo, "the file is deleted", {}},
        {"mdel", false, FailureCode::DiskFull, "the file is still there", {"LOGO.SYS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + (c.doesItsWork ? " after its work" : " before it"));
        // The case before may have replaced or deleted the file, so each starts from a fresh
        // volume, made while PATH is the real one.
        makeBareVolume(image, 12, 2880);
        putFile(image, 0, "LOGO.SYS", "old startup");
        failing(c.tool, c.doesItsWork);
        disk::ImageVolume volume(disk::locateVolume(image, "c:\\logo.sys"), "c:\\logo.sys");
        const Failure failure = failureOf([&] {
            if (std::string(c.tool) == "mren")
                volume.replace({"LOGO.SYS"}, bytesOf("new startup"));
            else
                volume.remove({"LOGO.SYS"});
        });
        ::setenv("PATH", path.c_str(), 1);
        EXPECT_EQ(failure.code(), c.code);
        EXPECT_NE(failure.description().find(std::string(c.tool) + " failed part-way (Disk full): " +
                                             c.state + "; check the volume with fsck.fat"),
                  std::string::npos)
            << failure.description();
        // The list must match exactly, so a replacement that failed may leave no extra name
        // behind.
        EXPECT_EQ(namesOf(volume.list({})), c.names);
    }
}

// A tool ahead of the real one on PATH that kills the qemu-storage-daemon serving the image, as
// the system may, waits until its view is gone, then does the real tool's work.
TEST_F(FailingToolTest, AViewOfQemusThatGoesAwayMidWriteIsSaidInASentence) {
    if (const std::optional<std::string> missing = disk::missingExportHelper())
        GTEST_SKIP() << "exports need " << *missing;
    const fs::path qcow2 = sandbox.root() / "win95.qcow2";
    qemuImg({"convert", "-O", "qcow2", image.string(), qcow2.string()});
    // When mcopy fails the old file has not been touched yet, so its state is certain. mren and
    // mdel may or may not have taken effect, and with the view gone nobody can look, so the
    // sentence names both outcomes.
    const std::pair<const char*, const char*> cases[] = {
        {"mcopy", "the file is as it was"},
        {"mren", "the file is as it was, or holds the new content"},
        {"mdel", "the file is deleted, or still there"},
    };
    for (const auto& [name, held] : cases) {
        const std::string tool = name;
        SCOPED_TRACE(tool);
        const fs::path tools = sandbox.root() / "tools";
        fs::create_directories(tools);
        // The script kills only a daemon whose command line names this image. It then takes the
        // argument after -i, cuts it at "@@" ("/x/view@@0" gives "/x/view") and waits until that
        // file is gone; if the real tool started sooner, it might still write through the view.
        std::ofstream(tools / tool) << R"sh(#!/bin/sh
for process in /proc/[0-9]*; do
  case "$(tr '\0' ' ' 2>/dev/null < $process/cmdline)" in
    qemu-storage-daemon*)sh" << qcow2.string()
                                    << R"sh(*) kill -9 ${process#/proc/} ;;
  esac
done
for argument; do [ "$previous" = -i ] && view=${argument%@@*}; previous=$argument; done
while [ -e "$view" ]; do sleep 0.01; done
exec /usr/bin/)sh" << tool << " \"$@\"\n";
        fs::permissions(tools / tool, fs::perms::owner_all);
        ::setenv("PATH", (tools.string() + ":" + path).c_str(), 1);
        // Made anew in each round, since the daemon of the round before was killed.
        disk::ImageVolume volume(disk::locateVolume(qcow2, "c:\\logo.sys"), "c:\\logo.sys");
        const Failure failure = failureOf([&] {
            if (tool == "mdel")
                volume.remove({"LOGO.SYS"});
            else
                volume.replace({"LOGO.SYS"}, bytesOf("new startup"));
        });
        ::setenv("PATH", path.c_str(), 1);
        // Replacing uses both mcopy and mren, so an mcopy script left here would strike in the
        // mren round, one step too early.
        fs::remove(tools / tool);
        EXPECT_EQ(failure.code(), FailureCode::DeviceIo);
        // Compared as a whole, so no error text of the tool's own may slip into the sentence.
        EXPECT_EQ(failure.description(),
                  "Device I/O error: c:\\logo.sys (the view of the disk image " + qcow2.string() +
                      " that qemu-storage-daemon served went away while it was written: " + held + ")");
    }
}
}  // namespace
