// SPDX-License-Identifier: GPL-3.0-or-later
// Images whose chains, sizes and boot sectors were made by hand to disagree: what the volume's
// own numbers say is checked before anything is read or written.
#include "HostileImages.h"

#include "platform/image/DiskImage.h"

namespace fs = std::filesystem;
namespace disk = platform::disk;
using namespace test_images;

namespace {

// Checks that a FAT volume whose numbers contradict each other is refused with a message naming
// the contradiction. Every test walks a table that pairs one kind of damage with the text expected
// for it: forged root entries that are read, FAT links that tie LOGO.SYS to other chains, and boot
// sector fields. Where replace and remove are tried, the whole image is compared before and after,
// so a refusal that comes after a first write fails the test.
TEST_P(HostileImageTest, ChainsAndSizesThatDoNotAddUpAreFailures) {
    const std::uint32_t command = firstClusterOf(image, offset, "COMMAND COM");
    const std::uint32_t windows = firstClusterOf(image, offset, "WINDOWS    ");
    struct Case {
        const char* what;
        std::string entry;
        disk::VolumePath path;
        const char* reason;
    };
    // COMMAND.COM's 12 bytes take one cluster, and no cluster reaches 70000 bytes. The folder rows
    // ask for X inside the folder, so that the folder's own clusters have to be followed.
    const Case cases[] = {
        {"a file longer than its clusters",
         shortEntry("LONG    BIN", kArchive, command, 70000),
         {"LONG.BIN"},
         "the file LONG.BIN is 70000 bytes long, but its clusters hold"},
        {"a file longer than the volume",
         shortEntry("HUGE    BIN", kArchive, command, 0xFFFFFFFF),
         {"HUGE.BIN"},
         "more than the volume holds"},
        {"a file off the volume",
         shortEntry("OFF     BIN", kArchive, 0x0FFFFF00, 5),
         {"OFF.BIN"},
         "which is not on the volume"},
        {"a folder without clusters",
         shortEntry("EMPTY      ", kFolder, 0, 0),
         {"EMPTY", "X"},
         "lead to cluster 0"},
        {"a folder on a file's clusters that loop",
         shortEntry("LOOP       ", kFolder, windows, 0),
         {"LOOP", "X"},
         "run in a loop"},
    };
    setFatEntry(image, offset, windows, windows);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        appendRootEntries(image, offset, c.entry);
        expectDamaged([&] { volume().read(c.path); }, c.reason);
    }
}

// mtools frees a chain as far as the FAT links it: through another file's clusters too.
TEST_P(HostileImageTest, AChainThatIsNotItsFilesAloneIsRefusedBeforeAnythingIsWritten) {
    putFile(image, offset, "LOGO.SYS", std::string(5000, 'L'));
    const std::vector<std::uint32_t> logo = clustersOf(image, offset, "LOGO.SYS");
    const std::uint32_t kernel = clustersOf(image, offset, "WINDOWS/SYSTEM/KERNEL32.DLL").front();
    const std::uint32_t command = clustersOf(image, offset, "COMMAND.COM").front();
    ASSERT_GE(logo.size(), 3u);
    // FAT12 and FAT16 use a 16-bit first cluster, so 0xFF00 (65280) serves there; it is above the
    // 40960 that the FAT16 image is made with.
    const std::uint32_t pastTheVolume = GetParam() == 32 ? 0x0FFFFF00 : 0xFF00;
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::string reason;
    };
    // The first row puts a link where the end mark was, so the chain outgrows its size. In the
    // second the length still fits: with three clusters the chain is first, second, KERNEL32.DLL's
    // one cluster, and the shared start alone gives it away. In the third LOGO.SYS's own chain is
    // untouched, so the other chains have to be looked at as well.
    const Case cases[] = {
        {"a chain that runs on into another file's",
         [&] { setFatEntry(image, offset, logo.back(), kernel); },
         "the clusters of the file LOGO.SYS run on past its 5000 bytes, into cluster " +
             std::to_string(kernel)},
        {"a chain that another file starts inside",
         [&] { setFatEntry(image, offset, logo[logo.size() - 2], kernel); },
         "the file LOGO.SYS shares cluster " + std::to_string(kernel) +
             " with \\WINDOWS\\SYSTEM\\KERNEL32.DLL, which starts there"},
        {"a chain that another chain runs into", [&] { setFatEntry(image, offset, command, logo[1]); },
         "the file LOGO.SYS shares cluster " + std::to_string(logo[1]) +
             " with the chain through cluster " + std::to_string(command)},
        {"a first cluster past the volume",
         [&] {
             // The old entry goes first, or two entries named LOGO.SYS would be refused for that
             // reason instead.
             deleteRootEntry(image, offset, "LOGO    SYS");
             appendRootEntries(image, offset, shortEntry("LOGO    SYS", kArchive, pastTheVolume, 5000));
         },
         "the clusters of the file LOGO.SYS lead to cluster " + std::to_string(pastTheVolume) +
             ", which is not on the volume"},
    };
    const std::string pristine = contentOf(image);
    // Each round starts from the pristine bytes, which keeps the cluster numbers in the table
    // valid. The row with the first cluster past the volume has to stay last: its damage is still
    // in the image when cases[3] is checked after the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeAt(image, 0, pristine);
        c.damage();
        const std::string damaged = contentOf(image);
        expectDamaged([&] { volume().replace({"LOGO.SYS"}, bytesOf("new startup")); },
                      c.reason + "; repair the volume with fsck.fat");
        expectDamaged([&] { volume().remove({"LOGO.SYS"}); }, c.reason);
        EXPECT_TRUE(contentOf(image) == damaged);
    }
    // What View says of a file whose chain leaves the volume, Change and Restore say too.
    expectDamaged([&] { volume().read({"LOGO.SYS"}); }, cases[3].reason);
}

TEST_F(SandboxTest, AVolumeWhoseBootSectorDisagreesIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        int bits;
        std::function<void(const fs::path&, std::uint64_t)> damage;
        const char* reason;
    };
    const auto poke = [](std::size_t at, const std::string& bytes) {
        return [at, bytes](const fs::path& image, std::uint64_t offset) {
            writeAt(image, offset + at, bytes);
        };
    };
    // Offsets count from the start of the partition. At 13, 0x80 is 128 sectors of 512 bytes,
    // which is 64 KiB; at 22, one FAT sector holds 512 / 2 = 256 entries, less the two reserved
    // ones 254. Strings with a zero byte need their length, since a bare literal would end there.
    const Case cases[] = {
        {"3 sectors per cluster", 16, poke(13, "\x03"),
         "its 3 sectors per cluster are not a power of two"},
        {"64 KiB clusters on a floppy", 12, poke(13, "\x80"),
         "its clusters of 64 KiB are larger than the 32 KiB that Windows 95 reads"},
        {"a FAT too small for its clusters", 16, poke(22, std::string("\x01\x00", 2)),
         "its FAT has room for 254 clusters"},
        {"no root folder on FAT16", 16, poke(17, std::string("\x00\x00", 2)),
         "but its root folder has 0 entries"},
        {"a volume past the end of the file", 16,
         [](const fs::path& image, std::uint64_t) { fs::resize_file(image, fs::file_size(image) / 2); },
         "but the image holds only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path image = sandbox.root() / "damaged.img";
        const std::uint64_t offset = makePartitionedImage(image, c.bits, c.bits == 12 ? 2880 : 40960);
        putFile(image, offset, "LOGO.SYS", "old startup");
        const disk::VolumeLocation before = disk::locateVolume(image, "c:\\logo.sys");
        c.damage(image, offset);
        const std::string damaged = contentOf(image);
        expectDamaged([&] { disk::locateVolume(image, "c:\\logo.sys"); }, c.reason);
        // The location was taken while the boot sector was still sound, so this volume comes past
        // the check in locateVolume; replace and remove have to check the numbers again
        // themselves.
        disk::ImageVolume volume(before, "c:\\logo.sys");
        expectDamaged([&] { volume.replace({"LOGO.SYS"}, bytesOf("new startup")); }, c.reason);
        expectDamaged([&] { volume.remove({"LOGO.SYS"}); }, c.reason);
        EXPECT_EQ(contentOf(image), damaged);
    }
}

}  // namespace
