// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskImages.h"
#include "DriveFailures.h"
#include "ImageVolumes.h"
#include "Sandbox.h"

#include "platform/base/Failure.h"
#include "platform/image/ImageLock.h"
#include "platform/image/ImageVolume.h"
#include "platform/image/VolumeLocator.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace fs = std::filesystem;
namespace disk = platform::disk;
using platform::Failure;
using platform::FailureCode;
using namespace test_images;

namespace {

// Gives each test a fresh partitioned disk whose LOGO.SYS reads "old startup". Tests reach it
// through ImageVolume, and past it through putFile and typeFile, which need the partition's
// offset.
class LockedImageTest : public SandboxTest {
protected:
    void SetUp() override {
        image = sandbox.root() / "win95.img";
        offset = makePartitionedImage(image, 16, kSmallDisk);
        putFile(image, offset, "LOGO.SYS", "old startup");
    }
    // Only replace runs inside failureOf, so locating and opening the volume must succeed while
    // the image is held. The read through the same volume afterwards shows that the refusal stops
    // writing alone.
    void expectRefusedButReadable() {
        disk::ImageVolume volume(disk::locateVolume(image, "c:\\logo.sys"), "c:\\logo.sys");
        const Failure failure = failureOf([&] { volume.replace({"LOGO.SYS"}, bytesOf("new")); });
        EXPECT_EQ(failure.code(), FailureCode::PermissionDenied);
        EXPECT_NE(failure.description().find(
                      "The disk image " + image.string() +
                      " is in use by another program. Shut down the machine that uses it, then try "
                      "again."),
                  std::string::npos)
            << failure.description();
        EXPECT_EQ(textOf(volume.read({"LOGO.SYS"})), "old startup");
    }
    fs::path image;
    std::uint64_t offset = 0;
};

// Root too: an image that nobody may write is read-only, as a file is.
TEST_F(LockedImageTest, AReadOnlyImageIsRefusedByName) {
    fs::permissions(image, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Kept as the bytes of the whole image, so that a change outside LOGO.SYS, in the FAT or a
    // directory, would show as well.
    const std::string before = readAt(image, 0, fs::file_size(image));
    disk::ImageVolume volume(disk::locateVolume(image, "c:\\logo.sys"), "c:\\logo.sys");
    // The three operations share one volume, so a refused one must leave it fit for the next and
    // for the read at the end.
    for (const auto& operation : std::vector<std::function<void()>>{
             [&] { volume.replace({"LOGO.SYS"}, bytesOf("new")); }, [&] { volume.remove({"LOGO.SYS"}); },
             [&] { volume.makeDirectory({"WINDOWS"}); }}) {
        const Failure failure = failureOf(operation);
        EXPECT_EQ(failure.code(), FailureCode::PermissionDenied);
        EXPECT_NE(failure.description().find("the disk image " + image.string() + " is read-only"),
                  std::string::npos)
            << failure.description();
    }
    EXPECT_EQ(readAt(image, 0, fs::file_size(image)), before);
    EXPECT_EQ(textOf(volume.read({"LOGO.SYS"})), "old startup");
}

// QEMU takes shared OFD locks on single bytes of its images (100 and up).
TEST_F(LockedImageTest, AnotherOpenFilesLockRefusesWrites) {
    // An OFD lock belongs to the open file description, not to the process, so it conflicts with
    // other opens even inside this test. It lasts until the descriptor is closed, after which the
    // same write must go through.
    const int fd = lockAsQemuDoes(image);
    ASSERT_GE(fd, 0);
    expectRefusedButReadable();
    ::close(fd);
    disk::ImageVolume(disk::locateVolume(image, "c:\\"), "c:\\").replace({"LOGO.SYS"}, bytesOf("new"));
    EXPECT_EQ(typeFile(image, offset, "LOGO.SYS"), "new");
}

// The emulator may have opened the image under another name: a hard link is the same file.
TEST_F(LockedImageTest, AnotherProcessWritingTheImageRefusesWrites) {
    const fs::path hardLink = sandbox.root() / "linked.img";
    fs::create_hard_link(image, hardLink);
    for (const fs::path& opened : {image, hardLink}) {
        SCOPED_TRACE(opened);
        // The child reports on ready once it has tried to open the image, then blocks on done,
        // which keeps its descriptor open while the parent checks.
        int ready[2], done[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(done), 0);
        const pid_t emulator = ::fork();
        if (emulator == 0) {
            // Opened without any lock, so the refusal has to come from the open descriptor itself.
            const int fd = ::open(opened.c_str(), O_RDWR);
            char signal = fd >= 0 ? 'y' : 'n';
            (void)!::write(ready[1], &signal, 1);
            (void)!::read(done[0], &signal, 1);
            ::_exit(0);
        }
        char answer = 0;
        ASSERT_EQ(::read(ready[0], &answer, 1), 1);
        ASSERT_EQ(answer, 'y');
        // The question always uses the first name, also in the round where the child opened the
        // hard link.
        EXPECT_TRUE(disk::openForWritingElsewhere(image));
        expectRefusedButReadable();
        (void)!::write(done[1], &answer, 1);
        ::waitpid(emulator, nullptr, 0);
        for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
        // The child has been waited for, so its descriptor is gone and the next round starts with
        // an image that nobody holds.
        EXPECT_FALSE(disk::openForWritingElsewhere(image));
    }
}

}  // namespace
