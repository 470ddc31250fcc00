// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskImages.h"
#include "DriveFailures.h"
#include "Sandbox.h"

#include "platform/base/Failure.h"
#include "platform/files/Files.h"
#include "platform/image/ImageVolume.h"
#include "platform/image/VolumeLocator.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
namespace disk = platform::disk;
using platform::Failure;
using platform::FailureCode;
using namespace test_images;

namespace {

// A file system of the test's own, made read-only after the image is copied onto it.
class ReadOnlyMount {
public:
    // The folder is made first because mount() needs an existing directory to mount on. A failed
    // mount does not throw: mounted() turns false and reason() says why, so that each test can
    // skip itself.
    explicit ReadOnlyMount(fs::path point) : point_(std::move(point)) {
        fs::create_directory(point_);
        // The size caps the file system at 32 MiB; tmpfs takes memory only for the pages that are
        // written.
        mounted_ = ::mount("tmpfs", point_.c_str(), "tmpfs", 0, "size=32m") == 0;
        // errno is read straight after the failed mount(), before another call can overwrite it.
        if (!mounted_) reason_ = std::strerror(errno);
    }
    ~ReadOnlyMount() {
        // MNT_DETACH takes the mount out of the tree at once, even while a file on it is still
        // open. A test's mount is a local variable, so it goes before the fixture's sandbox that
        // holds the folder.
        if (mounted_) ::umount2(point_.c_str(), MNT_DETACH);
    }
    // A copy would unmount the same point a second time.
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& reason() const { return reason_; }
    // A remount changes the flags of the mount that is there and keeps its files. It needs no
    // source or type, hence the null pointers. The kernel refuses it while a file there is open
    // for writing, so the tests finish their writes first.
    bool makeReadOnly() const {
        return ::mount(nullptr, point_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    fs::path point_;
    // True only after a successful mount(); the destructor relies on it to leave a plain folder
    // alone.
    bool mounted_ = false;
    std::string reason_;
};

class ReadOnlyMountTest : public SandboxTest {};

// The file system's cause comes first, also for an image without write bits, which stop root too.
TEST_F(ReadOnlyMountTest, AnImageOnAReadOnlyFileSystemIsRefusedWithThatCause) {
    const ReadOnlyMount mount(sandbox.root() / "mounted");
    if (!mount.mounted()) GTEST_SKIP() << "mounting a file system needs root: " << mount.reason();
    const fs::path writable = sandbox.root() / "mounted" / "win95.img";
    const fs::path unwritable = sandbox.root() / "mounted" / "win98.img";
    std::uint64_t offset = 0;
    for (const fs::path& image : {writable, unwritable}) {
        // The returned offset is where putFile() finds the volume inside the partitioned image.
        offset = makePartitionedImage(image, 16, 40960);
        putFile(image, offset, "LOGO.SYS", "old startup");
    }
    // This must come before the remount, since a read-only file system refuses a change of mode
    // too.
    fs::permissions(unwritable, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ASSERT_TRUE(mount.makeReadOnly());

    for (const fs::path& image : {writable, unwritable}) {
        // Opening stands outside failureOf(): it must succeed on both images, and only replace()
        // may be refused.
        disk::ImageVolume volume(disk::locateVolume(image, "c:\\logo.sys"), "c:\\logo.sys");
        const Failure failure = failureOf([&] { volume.replace({"LOGO.SYS"}, bytesOf("new")); });
        EXPECT_EQ(failure.code(), FailureCode::PermissionDenied);
        EXPECT_NE(failure.description().find("the disk image " + image.string() +
                                             " is read-only: it lies on a read-only file system"),
                  std::string::npos)
            << failure.description();
        // The same volume still reads after the refusal and holds the old content.
        EXPECT_EQ(textOf(volume.read({"LOGO.SYS"})), "old startup");
    }
}

// A writable file there is no read-only file: the refusal names the file system.
TEST_F(ReadOnlyMountTest, FilesOnAReadOnlyFileSystemAreRefusedWithThatCause) {
    const ReadOnlyMount mount(sandbox.root() / "mounted");
    if (!mount.mounted()) GTEST_SKIP() << "mounting a file system needs root: " << mount.reason();
    const fs::path folder = sandbox.root() / "mounted";
    writeFile(folder / "logo.sys", "old startup");
    // The source lies outside the mount, so only the destination can be the cause of a refused
    // copy.
    writeFile(sandbox.work() / "new.bmp", "new startup");
    ASSERT_TRUE(mount.makeReadOnly());
    const std::string logo = (folder / "logo.sys").string();
    // This name does not exist, so the cases cover making something new as well as changing the
    // file that is there.
    const std::string added = (folder / "logow.sys").string();
    // Both copies expect the failure to carry the destination's path, not that of new.bmp.
    const std::vector<FailureCase> cases = {
        {[&] { platform::files::copy("new.bmp", logo); }, FailureCode::PermissionDenied, logo},
        {[&] { platform::files::copy("new.bmp", added); }, FailureCode::PermissionDenied, added},
        {[&] { platform::files::remove(logo); }, FailureCode::PermissionDenied, logo},
        {[&] { platform::files::makeDirectory(added); }, FailureCode::PermissionDenied, added},
        {[&] { platform::files::RawFile(logo, platform::files::RawFile::Mode::ReadWrite); },
         FailureCode::PermissionDenied, logo},
    };
    expectFailures(cases);
    // A refused operation changes nothing, so the cases can be run again here for their wording.
    for (const FailureCase& c : cases) {
        const std::string said = failureOf(c.operation).description();
        EXPECT_NE(said.find("(the file system is read-only)"), std::string::npos) << said;
    }
    EXPECT_EQ(readFile(folder / "logo.sys"), "old startup");
    // The list also shows that neither the copy nor makeDirectory() left logow.sys behind.
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"logo.sys"});
}

// The file system's cause comes first for every user, root too, whom the file's bits do not stop:
// the writer and the question "is it read-only" give the one answer.
TEST_F(ReadOnlyMountTest, AReadOnlyFileThereIsRefusedForTheFileSystemAlike) {
    const ReadOnlyMount mount(sandbox.root() / "mounted");
    if (!mount.mounted()) GTEST_SKIP() << "mounting a file system needs root: " << mount.reason();
    const fs::path logo = sandbox.root() / "mounted" / "logo.sys";
    writeFile(logo, "old startup");
    // The write bits go while the file system still takes changes; after the remount this call
    // would fail.
    fs::permissions(logo, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    writeFile(sandbox.work() / "new.bmp", "new startup");
    ASSERT_TRUE(mount.makeReadOnly());

    // The file has mode 0444, yet the answer is false, because the file system is what refuses the
    // write.
    EXPECT_FALSE(platform::files::isReadOnlyFile(logo));
    for (const auto& operation :
         std::vector<std::function<void()>>{[&] { platform::files::copy("new.bmp", logo.string()); },
                                            [&] { platform::files::remove(logo.string()); }}) {
        const std::string said = failureOf(operation).description();
        EXPECT_NE(said.find("(the file system is read-only)"), std::string::npos) << said;
    }
    EXPECT_EQ(readFile(logo), "old startup");
}

}  // namespace
