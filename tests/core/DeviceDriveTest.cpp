// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskImages.h"
#include "DriveFailures.h"
#include "Sandbox.h"

#include "platform/process/ChildProgram.h"
#include "platform/image/DiskImage.h"
#include "platform/image/ImageMessages.h"
#include "platform/files/DosPath.h"
#include "platform/files/Files.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace files = platform::files;
using platform::FailureCode;
using namespace test_images;

namespace {

std::string run(const std::vector<std::string>& arguments) {
    const platform::ChildResult result =
        platform::runChild({arguments, {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"}, {}});
    return result.succeeded() ? std::string(result.output.begin(), result.output.end()) : std::string();
}

// A card of a Windows 95 PC in a reader: here a loop device over a raw image, with its partitions
// as devices of their own. Root only.
class DeviceDriveTest : public SandboxTest {
protected:
    void SetUp() override {
        if (!runningAsRoot()) GTEST_SKIP() << "loop devices are set up by root";
        const fs::path image = sandbox.root() / "card.img";
        offset = makePartitionedImage(image, 16, 40960, "CARD");
        mtools(image, offset, {"mmd", "::WINDOWS"});
        putFile(image, offset, "LOGO.SYS", "old startup");
        device = run({"losetup", "--find", "--show", "--partscan", image.string()});
        if (device.empty()) GTEST_SKIP() << "no loop device could be set up";
        device.pop_back();  // its newline
        const fs::path devices = sandbox.data() / "vantrel" / "dosdevices";
        fs::create_directories(devices);
        fs::create_symlink(device, devices / "c:");
    }
    void TearDown() override {
        if (!device.empty()) run({"losetup", "--detach", device});
    }

    // Its first partition's device, made from what sysfs says of it where no udev makes it.
    fs::path partitionDevice() {
        const std::string name = fs::path(device).filename().string() + "p1";
        const std::string numbers = readFile("/sys/class/block/" + name + "/dev");
        unsigned major = 0, minor = 0;
        if (std::sscanf(numbers.c_str(), "%u:%u", &major, &minor) != 2) return {};
        fs::path node = sandbox.root() / name;
        if (::mknod(node.c_str(), S_IFBLK | 0600, makedev(major, minor)) != 0) return {};
        return node;
    }

    std::string device;
    std::uint64_t offset = 0;
};

TEST_F(DeviceDriveTest, ABlockDeviceIsADriveLikeARawImage) {
    const platform::DosLocation location = platform::locateDosPath("c:\\");
    ASSERT_TRUE(location.volume);
    EXPECT_EQ(location.volume->kind, platform::disk::ImageKind::Device);
    EXPECT_EQ(location.volume->virtualSize, std::uint64_t{63 + 40960} * 512);
    EXPECT_TRUE(files::exists("c:\\windows\\"));
    writeFile(sandbox.work() / "new.bmp", "new startup");
    files::copy("new.bmp", "c:\\logo.sys");
    EXPECT_EQ(typeFile(device, offset, "LOGO.SYS"), "new startup");
}

// The kernel refuses the disk's exclusive open while a partition of it is claimed, as a mount
// claims it. The test claims it as a mount would (this kernel may lack FAT): the partition where
// the kernel made one, else the whole disk, as a mount of a card without a partition table does.
TEST_F(DeviceDriveTest, ADeviceWithAPartitionInUseIsRefusedAndSaysToUnmountIt) {
    fs::path partition = partitionDevice();
    if (partition.empty()) partition = device;
    const int claim = ::open(partition.c_str(), O_RDONLY | O_EXCL | O_CLOEXEC);
    ASSERT_GE(claim, 0) << partition;
    const platform::Failure failure = failureOf([] { files::exists("c:\\logo.sys"); });
    ::close(claim);
    EXPECT_EQ(failure.code(), FailureCode::PermissionDenied);
    EXPECT_NE(failure.description().find(platform::disk::mountedMessage(device)), std::string::npos)
        << failure.description();
    EXPECT_TRUE(files::exists("c:\\logo.sys"));
}

}  // namespace
