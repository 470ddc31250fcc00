// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskImages.h"
#include "DriveFailures.h"
#include "Sandbox.h"

#include "platform/process/ChildProgram.h"
#include "platform/process/ServingChild.h"
#include "platform/image/DiskImage.h"
#include "platform/image/ImageMessages.h"
#include "platform/image/VolumeLocator.h"
#include "platform/files/DosPath.h"
#include "platform/base/Failure.h"
#include "platform/files/Files.h"
#include "platform/image/ExportRegistry.h"
#include "platform/image/ImageExport.h"
#include "platform/image/ImageLock.h"

#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <tuple>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace disk = platform::disk;
namespace files = platform::files;
using platform::FailureCode;
using namespace test_images;

namespace {

struct Format {
    std::string name;    // for the test's name
    std::string driver;  // qemu-img's
    std::vector<std::string> options;
    disk::ImageKind kind;
    bool checkable;  // qemu-img check has a check for it
};

std::ostream& operator<<(std::ostream& out, const Format& format) { return out << format.name; }

// Processes that run qemu-storage-daemon on the image.
std::vector<pid_t> daemonsOn(const fs::path& image) {
    std::vector<pid_t> found;
    std::error_code error;
    for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        std::string line;
        try {
            std::ifstream in(it->path() / "cmdline", std::ios::binary);
            line.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } catch (const std::exception&) {
            continue;  // it ended while it was read
        }
        if (line.rfind("qemu-storage-daemon", 0) == 0 && line.find(image.string()) != std::string::npos)
            found.push_back(static_cast<pid_t>(std::stol(it->path().filename().string())));
    }
    return found;
}

// For a minute at most: a process that outlives that is found by the test's check after it.
void waitForEndOf(pid_t pid) {
    const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (ended < 0) return;
    pollfd watched{ended, POLLIN, 0};
    ::poll(&watched, 1, 60000);
    ::close(ended);
}

bool anyMountBelow(const fs::path& folder) {
    std::ifstream mounts("/proc/self/mountinfo");
    const std::string below = (folder / "").string();
    for (std::string line; std::getline(mounts, line);)
        if (line.find(below) != std::string::npos) return true;
    return false;
}

// Drive C: is a FAT16 partition of a disk in one of QEMU's formats, made by qemu-img from a raw
// image that mkfs.fat formatted.
class QemuImageTest : public SandboxTest {
protected:
    void SetUp() override {
        if (const std::optional<std::string> missing = disk::missingExportHelper())
            GTEST_SKIP() << "exports need " << *missing;
        fs::create_directories(machines());
        offset = makePartitionedImage(raw(), 16, 40960, "WIN95");
        mtools(raw(), offset, {"mmd", "::WINDOWS"});
        putFile(raw(), offset, "LOGO.SYS", "old startup");
        putFile(raw(), offset, "WINDOWS/LOGOW.SYS", "old shutdown");
    }

    fs::path machines() const { return sandbox.root() / "machines"; }
    fs::path raw() const { return machines() / "made.img"; }

    void makeImage(const fs::path& image, const Format& format) {
        std::vector<std::string> arguments = {"convert", "-O", format.driver};
        arguments.insert(arguments.end(), format.options.begin(), format.options.end());
        arguments.insert(arguments.end(), {raw().string(), image.string()});
        qemuImg(arguments);
        linkC(image);
    }

    void linkC(const fs::path& image) {
        const fs::path devices = sandbox.data() / "vantrel" / "dosdevices";
        fs::create_directories(devices);
        fs::remove(devices / "c:");
        fs::create_symlink(image, devices / "c:");
    }

    // What the image's disk holds, read back by qemu-img and mtools.
    std::string fileIn(const fs::path& image, const std::string& file) {
        const fs::path back = sandbox.root() / "back.img";
        fs::remove(back);
        convertToRaw(image, back);
        return typeFile(back, offset, file);
    }

    void expectClean(const fs::path& image, const Format& format) {
        if (!format.checkable) return;
        std::string said;
        EXPECT_EQ(checkImage(image, said), 0) << said;
    }

    std::uint64_t offset = 0;
};

class EveryQemuFormat : public QemuImageTest, public testing::WithParamInterface<Format> {};

TEST_P(EveryQemuFormat, IsADriveChangedInPlaceAndStaysValidInItsFormat) {
    const Format& format = GetParam();
    const fs::path image = machines() / ("win95." + format.driver);
    makeImage(image, format);

    const disk::VolumeLocation location = platform::locateDosPath("c:\\").volume.value();
    EXPECT_EQ(location.kind, format.kind);
    EXPECT_GE(location.virtualSize, fs::file_size(raw()));  // a VHD's rounds up to its geometry
    EXPECT_EQ(location.partition, 1);
    EXPECT_TRUE(files::exists("c:\\windows\\logow.sys"));
    EXPECT_EQ(files::length("c:\\logo.sys"), 11u);

    writeFile(sandbox.work() / "new.bmp", "new startup");
    files::copy("new.bmp", "c:\\logo.sys");
    files::makeDirectory("c:\\vantrel");
    files::copy("c:\\windows\\logow.sys", "c:\\vantrel\\logow.sys");
    files::remove("c:\\windows\\logow.sys");

    EXPECT_EQ(fileIn(image, "LOGO.SYS"), "new startup");
    EXPECT_EQ(fileIn(image, "VANTREL/LOGOW.SYS"), "old shutdown");
    EXPECT_FALSE(files::exists("c:\\windows\\logow.sys"));
    EXPECT_NE(qemuImg({"info", image.string()}).find("file format: " + format.driver), std::string::npos);
    expectClean(image, format);
    EXPECT_TRUE(daemonsOn(image).empty()) << "an export outlived its operations";
    EXPECT_FALSE(anyMountBelow(sandbox.runtime()));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, EveryQemuFormat,
    testing::Values(
        Format{"qcow2", "qcow2", {}, disk::ImageKind::Qcow2, true},
        Format{"VDI", "vdi", {}, disk::ImageKind::Vdi, true},
        Format{"dynamicVHD", "vpc", {"-o", "subformat=dynamic"}, disk::ImageKind::DynamicVhd, false},
        Format{"VMDK", "vmdk", {}, disk::ImageKind::Vmdk, true},
        Format{"VMDKDescriptorAndFlatExtent",
               "vmdk",
               {"-o", "subformat=monolithicFlat"},
               disk::ImageKind::Vmdk,
               true},
        Format{"VHDX", "vhdx", {}, disk::ImageKind::Vhdx, true}),
    [](const testing::TestParamInfo<Format>& tested) { return tested.param.name; });

const Format kQcow2{"qcow2", "qcow2", {}, disk::ImageKind::Qcow2, true};

// A write into an overlay lands in the overlay: the base keeps every byte.
TEST_F(QemuImageTest, AnOverlayTakesTheWriteAndItsBackingFileIsUntouched) {
    const fs::path base = machines() / "base.qcow2";
    makeImage(base, kQcow2);
    const fs::path overlay = machines() / "win95.qcow2";
    qemuImg({"create", "-f", "qcow2", "-F", "qcow2", "-b", "base.qcow2", overlay.string()});
    linkC(overlay);
    const std::string baseBefore = readFile(base);

    EXPECT_EQ(platform::locateDosPath("c:\\").volume->backingFile, base);
    writeFile(sandbox.work() / "new.bmp", "new startup");
    files::copy("new.bmp", "c:\\logo.sys");

    EXPECT_EQ(fileIn(overlay, "LOGO.SYS"), "new startup");
    EXPECT_EQ(fileIn(base, "LOGO.SYS"), "old startup");
    EXPECT_TRUE(readFile(base) == baseBefore) << "the backing file changed";
    expectClean(overlay, kQcow2);
}

TEST_F(QemuImageTest, InternalSnapshotsStayAndRevertingOneGivesBackItsLogo) {
    const fs::path image = machines() / "win95.qcow2";
    makeImage(image, kQcow2);
    qemuImg({"snapshot", "-c", "before-vantrel", image.string()});
    writeFile(sandbox.work() / "new.bmp", "new startup");
    files::copy("new.bmp", "c:\\logo.sys");
    EXPECT_NE(qemuImg({"snapshot", "-l", image.string()}).find("before-vantrel"), std::string::npos);
    expectClean(image, kQcow2);
    qemuImg({"snapshot", "-a", "before-vantrel", image.string()});
    EXPECT_EQ(fileIn(image, "LOGO.SYS"), "old startup");
}

// QEMU would open a connection for these names anywhere in the chain: the write is refused before
// QEMU opens the image, which stays as it was.
TEST_F(QemuImageTest, ABackingFileFromElsewhereInTheChainIsRefusedAndNothingIsWritten) {
    const std::string network = "nbd://127.0.0.1:9/disk";
    const std::string options =
        R"(json:{"driver":"nbd","server":{"type":"inet","host":"127.0.0.1","port":"9"}})";
    const fs::path overNetwork = machines() / "over-network.qcow2";
    const fs::path overOptions = machines() / "over-options.qcow2";
    const fs::path middle = machines() / "middle.qcow2";
    const fs::path top = machines() / "top.qcow2";
    for (const auto& [image, backing, format] :
         {std::tuple{overNetwork, network, "raw"}, std::tuple{overOptions, options, "raw"},
          std::tuple{middle, network, "qcow2"}, std::tuple{top, middle.string(), "qcow2"}})
        qemuImg({"create", "-q", "-f", "qcow2", "-u", "-b", backing, "-F", format, image.string(), "20M"});

    struct Case {
        fs::path linked, naming;
        std::string name;
    };
    for (const Case& c : {Case{overNetwork, overNetwork, network}, Case{overOptions, overOptions, options},
                          Case{top, middle, network}}) {
        SCOPED_TRACE(c.linked.string());
        linkC(c.linked);
        const std::string before = readFile(c.linked);
        writeFile(sandbox.work() / "new.bmp", "new startup");
        const platform::Failure failure = failureOf([] { files::copy("new.bmp", "c:\\logo.sys"); });
        EXPECT_EQ(failure.code(), FailureCode::PathFileAccess);
        EXPECT_NE(failure.description().find("the disk image " + c.naming.string() + " names " + c.name +
                                             " as its backing file, which is not a file on this machine"),
                  std::string::npos)
            << failure.description();
        EXPECT_TRUE(readFile(c.linked) == before) << "the image changed";
    }
}

TEST_F(QemuImageTest, AMissingDaemonNamesItsPackageAndTheConversion) {
    const fs::path image = machines() / "win95.qcow2";
    makeImage(image, kQcow2);
    const std::string path = std::getenv("PATH");
    setVariable("PATH", (sandbox.root() / "empty").c_str());
    const platform::Failure failure = failureOf([] { files::exists("c:\\logo.sys"); });
    setVariable("PATH", path.c_str());
    EXPECT_EQ(failure.code(), FailureCode::DeviceIo);
    for (const std::string& words :
         {std::string("qemu-storage-daemon (the package qemu-system-common)"),
          "qemu-img convert -O raw " + image.string() + " " + (machines() / "win95.img").string()})
        EXPECT_NE(failure.description().find(words), std::string::npos) << failure.description();
}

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
