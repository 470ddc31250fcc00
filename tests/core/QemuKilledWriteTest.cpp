// SPDX-License-Identifier: GPL-3.0-or-later
// What a program or a daemon killed mid-write leaves: the image stays whole, its leaks are
// repaired by the next write, and what stayed mounted goes at the next start.
#include "DriveFailures.h"
#include "QemuImages.h"

#include "platform/base/Failure.h"
#include "platform/files/Files.h"
#include "platform/process/ChildProgram.h"
#include "platform/process/ServingChild.h"

#include <csignal>
#include <memory>
#include <sys/wait.h>

namespace fs = std::filesystem;
namespace disk = platform::disk;
namespace files = platform::files;
using platform::FailureCode;
using namespace test_images;

namespace {

// A program killed in the middle of its writes leaves the image whole, and neither a daemon nor
// a mount behind once the next start has cleaned up.
TEST_F(QemuImageTest, AKillDuringAWriteLeavesTheImageWholeAndNothingMounted) {
    const fs::path image = machines() / "win95.qcow2";
    makeImage(image, kQcow2);
    const fs::path exports = disk::exportsFolder();
    const pid_t writer = ::fork();
    if (writer == 0) {
        std::string content(300000, 'x');
        for (int round = 0;; ++round) {
            content[0] = char('a' + round % 26);
            writeFile(sandbox.work() / "new.bmp", content);
            files::copy("new.bmp", "c:\\logo.sys");
        }
    }
    // Whatever the test finds, the writer does not outlive it.
    const std::unique_ptr<const pid_t, void (*)(const pid_t*)> killed(&writer, [](const pid_t* pid) {
        if (::waitpid(*pid, nullptr, WNOHANG) == 0) ::kill(*pid, SIGKILL), ::waitpid(*pid, nullptr, 0);
    });
    // Killed once its first export is up.
    while (daemonsOn(image).empty()) {
        ASSERT_EQ(::waitpid(writer, nullptr, WNOHANG), 0) << "the writer ended by itself";
        ::usleep(1000);
    }
    ::usleep(50000);
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    // Listed once the writer is gone, so that one it started just before the kill is waited for
    // too: each ends in its own time after its program, but none may stay.
    for (const pid_t daemon : daemonsOn(image)) waitForEndOf(daemon);

    EXPECT_TRUE(daemonsOn(image).empty()) << "a daemon outlived its program";
    disk::removeStaleExports();
    EXPECT_FALSE(anyMountBelow(exports));
    EXPECT_TRUE(namesIn(exports).empty());
    expectClean(image, kQcow2);
    const std::string logo = fileIn(image, "LOGO.SYS");
    EXPECT_TRUE(logo == "old startup" || logo.size() == 300000) << logo.size();
}

std::uint64_t bigEndianAt(const std::string& bytes, std::size_t at) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

// A write killed between allocating a cluster and mapping it, as a daemon killed mid-write can
// be, leaks that cluster: qemu-io stops its write there, at blkdebug's breakpoint, and raises
// SIGKILL. The next write gives the cluster back first. An image with errors is not written.
TEST_F(QemuImageTest, TheNextWriteRepairsTheLeaksOfAKilledOneAndAnImageWithErrorsIsNotWritten) {
    const fs::path image = machines() / "win95.qcow2";
    makeImage(image, kQcow2);
    const std::string lastCluster = std::to_string(fs::file_size(raw()) - 65536);
    const platform::ChildResult killed =
        platform::runChild({{"qemu-io", "-t", "writethrough", "-c", "break l2_update cut", "-c",
                             "aio_write -P 7 " + lastCluster + " 64k", "-c", "wait_break cut", "-c",
                             "sigraise 9", "blkdebug::" + image.string()},
                            {"PATH=/usr/bin:/bin"},
                            {},
                            std::chrono::seconds(20)});
    ASSERT_EQ(killed.exitStatus, -1) << killed.errors;
    std::string said;
    ASSERT_EQ(checkImage(image, said), 3) << said;

    writeFile(sandbox.work() / "new.bmp", "new startup");
    files::copy("new.bmp", "c:\\logo.sys");
    EXPECT_EQ(fileIn(image, "LOGO.SYS"), "new startup");
    expectClean(image, kQcow2);

    // The header's cluster counted as free: the next allocation would overwrite it.
    const std::string bytes = readFile(image);
    const std::uint64_t refcountBlock = bigEndianAt(bytes, bigEndianAt(bytes, 48));
    writeAt(image, refcountBlock, std::string(2, '\0'));
    ASSERT_EQ(checkImage(image, said), 2) << said;
    const std::string damaged = readFile(image);
    const platform::Failure failure = failureOf([] { files::copy("new.bmp", "c:\\windows\\logow.sys"); });
    EXPECT_EQ(failure.code(), FailureCode::DeviceIo);
    EXPECT_NE(failure.description().find("the disk image " + image.string() +
                                         " needs repair: qemu-img check finds 1 error in it"),
              std::string::npos)
        << failure.description();
    EXPECT_TRUE(readFile(image) == damaged) << "the damaged image was written";
}

// What a killed program left mounted is unmounted at the next start; a stranger's folder is
// left alone.
TEST_F(QemuImageTest, StaleMountsOfOursAreRemovedAtTheNextStart) {
    const fs::path image = machines() / "win95.qcow2";
    makeImage(image, kQcow2);
    const fs::path stale = disk::exportsFolder() / "999999999.1";
    fs::create_directories(stale);
    writeFile(stale / "disk.raw", "");
    platform::ServingChild daemon(
        {{"qemu-storage-daemon", "--blockdev", "driver=file,node-name=f,filename=" + image.string(),
          "--blockdev", "driver=qcow2,node-name=d,file=f", "--export",
          "type=fuse,id=e,node-name=d,mountpoint=" + (stale / "disk.raw").string()},
         {"PATH=/usr/bin:/bin"},
         {}});
    ASSERT_EQ(daemon.waitUntil([&] { return anyMountBelow(disk::exportsFolder()); }),
              platform::ServingChild::Wait::Ready)
        << daemon.messages();
    std::vector<pid_t> daemons = daemonsOn(image);
    ASSERT_EQ(daemons.size(), 1u);
    ::kill(daemons.front(), SIGKILL);  // a daemon killed outright leaves its mount behind
    daemon.stop();
    ASSERT_TRUE(anyMountBelow(disk::exportsFolder()));

    disk::removeStaleExports();
    EXPECT_FALSE(anyMountBelow(disk::exportsFolder()));
    EXPECT_FALSE(fs::exists(stale));
}

}  // namespace
