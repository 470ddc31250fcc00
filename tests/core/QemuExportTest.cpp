// SPDX-License-Identifier: GPL-3.0-or-later
// Who may reach an image at once: the folder of its exports, the exports a session shares, and
// the locks that QEMU and the layer take.
#include "DriveFailures.h"
#include "QemuImages.h"

#include "platform/base/Failure.h"
#include "platform/files/Files.h"
#include "platform/image/ExportRegistry.h"
#include "platform/image/ImageLock.h"
#include "platform/image/ImageMessages.h"
#include "platform/image/VolumeLocator.h"
#include "platform/process/ChildProgram.h"
#include "platform/process/ServingChild.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>

namespace fs = std::filesystem;
namespace disk = platform::disk;
namespace files = platform::files;
using platform::FailureCode;
using namespace test_images;

namespace {

// Needs no FUSE: the check comes first.
TEST_F(SandboxTest, AMissingFusermountNamesItsPackage) {
    if (runningAsRoot()) GTEST_SKIP() << "root mounts FUSE file systems without fusermount3";
    const fs::path tools = sandbox.root() / "tools";
    fs::create_directories(tools);
    fs::create_symlink("/usr/bin/qemu-storage-daemon", tools / "qemu-storage-daemon");
    const std::string path = std::getenv("PATH");
    setVariable("PATH", tools.c_str());
    EXPECT_EQ(disk::missingExportHelper(), "fusermount3 (the package fuse3)");
    setVariable("PATH", path.c_str());
}

// Needs no FUSE: the folder is checked before anything is mounted in it.
TEST_F(SandboxTest, AnExportsFolderThatIsNotTheUsersOwnIsRefusedForWhatItIs) {
    const fs::path folder = sandbox.runtime() / "vantrel-exports";
    const fs::path elsewhere = sandbox.root() / "elsewhere";
    fs::create_directories(elsewhere);
    struct Case {
        std::string name;
        std::function<void()> make;
        std::string reason;  // empty: taken, and closed to others
    };
    const auto folderOfMode = [&](unsigned mode) {
        return [&, mode] {
            fs::create_directory(folder);
            fs::permissions(folder, fs::perms(mode));
        };
    };
    std::vector<Case> cases = {
        {"a link", [&] { fs::create_directory_symlink(elsewhere, folder); },
         "(it is a symbolic link, to " + elsewhere.string() + ", not a folder of the user's own)"},
        {"a file", [&] { writeFile(folder, ""); }, "(it is not a folder)"},
        {"open to all", folderOfMode(0777), "(its mode 0777 lets others write in it)"},
        {"open to the group", folderOfMode(0770), "(its mode 0770 lets others write in it)"},
        {"enterable", folderOfMode(0755), ""},
        {"readable", folderOfMode(0750), ""},
    };
    if (runningAsRoot())
        cases.push_back({"another's",
                         [&] {
                             fs::create_directory(folder);
                             ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
                         },
                         "(the folder is not the user's own: user 65534 owns it)"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        c.make();
        if (c.reason.empty()) {
            EXPECT_EQ(disk::exportsFolder(), folder);
            EXPECT_EQ(modeOf(folder), 0700u);
            continue;
        }
        const platform::Failure failure = failureOf([] { disk::exportsFolder(); });
        EXPECT_EQ(failure.code(), FailureCode::PermissionDenied);
        EXPECT_EQ(failure.path(), folder.string());
        EXPECT_NE(failure.description().find(c.reason), std::string::npos) << failure.description();
        EXPECT_TRUE(namesIn(elsewhere).empty());
    }
}

// A running machine holds QEMU's lock: a write is refused and changes nothing; reading still
// works, as on a raw image.
TEST_F(QemuImageTest, ARunningQemuRefusesAWriteAndChangesNothing) {
    const fs::path image = machines() / "win95.qcow2";
    makeImage(image, kQcow2);
    platform::ServingChild qemu(
        {{"qemu-system-i386", "-S", "-display", "none", "-nodefaults", "-machine", "accel=tcg", "-drive",
          "file=" + image.string() + ",format=qcow2,if=ide"},
         {"PATH=/usr/bin:/bin"},
         {}});
    // Asked without taking a lock, which would keep QEMU from taking its own.
    ASSERT_EQ(qemu.waitUntil([&] { return disk::inUseByMachine(image); }),
              platform::ServingChild::Wait::Ready)
        << qemu.messages();

    EXPECT_TRUE(files::exists("c:\\logo.sys"));
    writeFile(sandbox.work() / "new.bmp", "new startup");
    const platform::Failure failure = failureOf([] { files::copy("new.bmp", "c:\\logo.sys"); });
    EXPECT_EQ(failure.code(), FailureCode::PermissionDenied);
    EXPECT_NE(failure.description().find(disk::inUseMessage(image)), std::string::npos)
        << failure.description();
    qemu.stop();
    EXPECT_EQ(fileIn(image, "LOGO.SYS"), "old startup");
    expectClean(image, kQcow2);
}

// An emulator that takes no lock is known by its open file: while it has the image open for
// writing, a write is refused, also one whose export the action opened ahead, and changes nothing.
TEST_F(QemuImageTest, AnEmulatorWithoutLocksRefusesAWriteAndChangesNothing) {
    const fs::path image = machines() / "win95.qcow2";
    makeImage(image, kQcow2);
    writeFile(sandbox.work() / "new.bmp", "new startup");
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t emulator = ::fork();
    if (emulator == 0) {
        char signal = ::open(image.c_str(), O_RDWR) >= 0 ? 'y' : 'n';
        (void)!::write(ready[1], &signal, 1);
        (void)!::read(done[0], &signal, 1);
        ::_exit(0);
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');
    for (const bool ahead : {false, true}) {
        const platform::Failure failure = failureOf([ahead] {
            const disk::ExportSession exports;
            if (ahead) files::willWrite("c:\\logo.sys");
            files::copy("new.bmp", "c:\\logo.sys");
        });
        EXPECT_EQ(failure.code(), FailureCode::PermissionDenied) << ahead;
        EXPECT_NE(failure.description().find(disk::inUseMessage(image)), std::string::npos)
            << failure.description();
    }
    (void)!::write(done[1], &answer, 1);
    ::waitpid(emulator, nullptr, 0);
    for (const int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
    EXPECT_EQ(fileIn(image, "LOGO.SYS"), "old startup");
    files::copy("new.bmp", "c:\\logo.sys");
    EXPECT_EQ(fileIn(image, "LOGO.SYS"), "new startup");
}

TEST_F(QemuImageTest, WhileItWritesAQemuThatStartsFailsToGetItsLock) {
    const fs::path image = machines() / "win95.qcow2";
    makeImage(image, kQcow2);
    const disk::VolumeLocation location = disk::locateVolume(image, "c:\\");
    {
        const disk::ImageWriteLock lock(location, "c:\\");
        const platform::ChildResult qemu =
            platform::runChild({{"qemu-img", "info", image.string()}, {}, {}});
        EXPECT_FALSE(qemu.succeeded());
        EXPECT_NE(qemu.errors.find("lock"), std::string::npos) << qemu.errors;
    }
    EXPECT_TRUE(platform::runChild({{"qemu-img", "info", image.string()}, {}, {}}).succeeded());
}

// One handler's steps share one read-only export; a write has its own, and the steps after it
// read what it wrote.
TEST_F(QemuImageTest, ASessionSharesItsExportsAndReadsWhatItsWriteLeft) {
    const fs::path image = machines() / "win95.qcow2";
    makeImage(image, kQcow2);
    {
        disk::ExportSession session;
        EXPECT_TRUE(files::exists("c:\\logo.sys"));
        EXPECT_EQ(daemonsOn(image).size(), 1u);
        EXPECT_EQ(files::length("c:\\windows\\logow.sys"), 12u);
        EXPECT_EQ(daemonsOn(image).size(), 1u);
        writeFile(sandbox.work() / "new.bmp", "a new startup");
        files::copy("new.bmp", "c:\\logo.sys");
        EXPECT_EQ(files::length("c:\\logo.sys"), 13u);
        session.close();
    }
    EXPECT_TRUE(daemonsOn(image).empty());
    EXPECT_FALSE(anyMountBelow(sandbox.runtime()));
}
}  // namespace
