// SPDX-License-Identifier: GPL-3.0-or-later
// The files that QEMU opens for an image besides the image itself, named inside it: a VMDK's
// extents, a data file, backing files. A name inside a downloaded image must never choose a file
// of the user's that a write reaches.
#include "DiskImages.h"
#include "DriveFailures.h"
#include "Sandbox.h"

#include "platform/image/DiskImage.h"
#include "platform/base/Failure.h"
#include "platform/files/Files.h"
#include "platform/image/ImageExport.h"

#include <sys/stat.h>

namespace fs = std::filesystem;
namespace disk = platform::disk;
namespace files = platform::files;
using platform::Failure;
using platform::FailureCode;
using namespace test_images;

namespace {

// SetUp writes this text into the user's file and the tests compare the file with it afterwards,
// so a difference means that something wrote through a name inside an image.
constexpr const char* kUsersOwn = "the user's own file";

// Drive C: is a FAT16 disk in machines/, beside a file of the user's one folder up.
class ImageFilesTest : public SandboxTest {
protected:
    // GTEST_SKIP returns from here, and GoogleTest then leaves out the test body, so no test runs
    // on a half-made sandbox.
    void SetUp() override {
        if (const std::optional<std::string> missing = disk::missingExportHelper())
            GTEST_SKIP() << "exports need " << *missing;
        fs::create_directories(machines());
        // makePartitionedImage returns the partition's offset in bytes. Adding the volume's 40960
        // sectors and dividing by the sector size gives the end of the disk in sectors: with the
        // partition at sector 63, 63 + 40960 = 41023.
        sectors = static_cast<std::uint32_t>(
            (makePartitionedImage(raw(), 16, 40960, "WIN95") + 40960ull * kSector) / kSector);
        putFile(raw(), 63 * kSector, "LOGO.SYS", "old startup");
        writeFile(usersFile(), kUsersOwn);
        writeFile(sandbox.work() / "new.bmp", "new startup");
    }

    fs::path machines() const { return sandbox.root() / "machines"; }
    fs::path raw() const { return machines() / "made.img"; }
    fs::path usersFile() const { return sandbox.root() / "bashrc"; }

    // Makes `image` drive C:. The old link goes first because create_symlink throws when the name
    // exists, and the tests call this once for each case. fs::remove takes away the link, not the
    // image it points to.
    void linkC(const fs::path& image) {
        const fs::path devices = sandbox.data() / "vantrel" / "dosdevices";
        fs::create_directories(devices);
        fs::remove(devices / "c:");
        fs::create_symlink(image, devices / "c:");
    }

    // An extent line of a descriptor: the disk made, or a small one more.
    std::string diskExtent() const { return "RW " + std::to_string(sectors) + " FLAT \"made.img\" 0\n"; }
    // `name` goes in as it stands, so a case can pass a relative name, a link's name or an
    // absolute path. The line claims 256 sectors, which is 128 KiB.
    static std::string extraExtent(const std::string& name) { return "RW 256 FLAT \"" + name + "\" 0\n"; }

    // A descriptor file made by qemu-img, its extent lines replaced by `extents`.
    fs::path flatDescriptor(const std::string& extents, const std::string& padding = "") {
        fs::path image = machines() / "win95.vmdk";
        // This makes two files, the descriptor win95.vmdk and the data file win95-flat.vmdk. The
        // second is removed below, since the new extent lines name other files in its place.
        qemuImg({"create", "-q", "-f", "vmdk", "-o", "subformat=monolithicFlat", image.string(), "1M"});
        fs::remove(machines() / "win95-flat.vmdk");
        std::string text = readFile(image);
        const std::size_t line = text.find("RW ");
        // The replaced range includes the line's newline, so `extents` must end in a newline of
        // its own.
        text.replace(line, text.find('\n', line) + 1 - line, extents);
        // The padding goes in after the first line because that line is the signature by which a
        // descriptor is known. It must end in a newline, or it would run into the line after it.
        text.insert(text.find('\n') + 1, padding);
        writeFile(image, text);
        return image;
    }

    // A sparse VMDK made by qemu-img whose header holds no disk: its embedded descriptor is
    // QEMU's descriptor of the image, here naming `extents`.
    fs::path embeddingDescriptor(const fs::path& image, const std::string& extents) {
        qemuImg({"create", "-q", "-f", "vmdk", "-o", "subformat=monolithicSparse", image.string(), "1M"});
        // While the capacity is not zero, the sparse file itself is the disk and its descriptor is
        // ignored, so the extent lines put in below would count for nothing.
        writeAt(image, 12, std::string(8, '\0'));  // its capacity
        std::string text = readAt(image, 512, 20 * kSector);
        // The new word is two characters shorter than the 16 it replaces, so the text after it
        // moves up. The extent line is therefore looked up only after this step.
        text.replace(text.find("monolithicSparse"), 16, "monolithicFlat");
        const std::size_t line = text.find("RW ");
        text.replace(line, text.find('\n', line) + 1 - line, extents);
        writeAt(image, 512, text);
        return image;
    }

    // The write is refused with the reason, naming the image, and touches no file of the user's.
    void expectWriteRefused(const fs::path& image, FailureCode code, const std::string& reason) {
        linkC(image);
        const Failure failure = failureOf([] { files::copy("new.bmp", "c:\\logo.sys"); });
        EXPECT_EQ(failure.code(), code);
        EXPECT_NE(failure.description().find(reason), std::string::npos) << failure.description();
        EXPECT_NE(failure.description().find("the disk image " + image.string()), std::string::npos)
            << failure.description();
        EXPECT_EQ(readFile(usersFile()), kUsersOwn);
        // The disk is read from made.img directly, at the partition's offset, because C: now leads
        // to an image that is refused. The old text shows that the good extent was not written
        // before the bad one was found.
        EXPECT_EQ(typeFile(raw(), 63 * kSector, "LOGO.SYS"), "old startup");
    }

    // The length of the made disk in sectors, set by SetUp and needed by diskExtent().
    std::uint32_t sectors = 0;
};

// The wording expected for a refused extent. The path is matched as text, so `file` must be
// spelled as the message spells it, with any ".." left in.
std::string elsewhere(const fs::path& file) {
    return "keeps part of its disk in " + file.string() + ", which is not a file beside it";
}

TEST_F(ImageFilesTest, AVmdkExtentThatIsNoRegularFileBesideItRefusesTheWrite) {
    // Joined but not normalised: the message is expected to say machines/../bashrc, although
    // usersFile() reaches the same file by a shorter path.
    const fs::path outside = machines() / "../bashrc";
    // The link itself lies beside the image and only its target lies outside, so a check of the
    // name alone would accept it. The message must name the link, not the target.
    fs::create_symlink(usersFile(), machines() / "link.vmdk");
    // Nothing holds the other end of this FIFO, so a plain blocking open would hang the test,
    // while a look at the file's type returns at once.
    ASSERT_EQ(::mkfifo((machines() / "fifo.vmdk").c_str(), 0600), 0);
    fs::create_directories(machines() / "folder.vmdk");
    // Each case carries a function and not a finished image because the cases all write the same
    // win95.vmdk. Made in advance, the last one would have replaced the others.
    struct Case {
        const char* what;
        fs::path extent;  // as QEMU resolves its name
        std::function<fs::path()> make;
    };
    const Case cases[] = {
        {"a second extent one folder up", outside,
         [&] { return flatDescriptor(diskExtent() + extraExtent("../bashrc")); }},
        {"past 64 KiB of padding", outside,
         [&] {
             // A comment line of 70002 bytes and then 70000 empty lines push the extents about 137
             // KiB into the file, so a reader that stops after 64 KiB would miss them.
             return flatDescriptor(diskExtent() + extraExtent("../bashrc"),
                                   "#" + std::string(70000, 'x') + "\n" + std::string(70000, '\n'));
         }},
        {"in the descriptor embedded in a sparse header", outside,
         [&] {
             return embeddingDescriptor(machines() / "win95.vmdk",
                                        diskExtent() + extraExtent("../bashrc"));
         }},
        // Only qemu-img's list shows this one: the descriptor names a sparse extent whose own
        // embedded descriptor names the file.
        {"in an extent's own descriptor", outside,
         [&] {
             // win95.vmdk names only inner.vmdk, a regular file beside it, and inner.vmdk names
             // ../bashrc. The refusal must name the outer image, which C: links to, together with
             // the file found one level down. The 2048 sectors are the 1 MiB that inner.vmdk was
             // made with.
             embeddingDescriptor(machines() / "inner.vmdk", diskExtent() + extraExtent("../bashrc"));
             return flatDescriptor("RW 2048 SPARSE \"inner.vmdk\"\n");
         }},
        {"a link out of the folder", machines() / "link.vmdk",
         [&] { return flatDescriptor(diskExtent() + extraExtent("link.vmdk")); }},
        {"a FIFO", machines() / "fifo.vmdk",
         [&] { return flatDescriptor(diskExtent() + extraExtent("fifo.vmdk")); }},
        {"a device", "/dev/null", [&] { return flatDescriptor(diskExtent() + extraExtent("/dev/null")); }},
        {"a folder", machines() / "folder.vmdk",
         [&] { return flatDescriptor(diskExtent() + extraExtent("folder.vmdk")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectWriteRefused(c.make(), FailureCode::PathFileAccess, elsewhere(c.extent));
    }

    // The same disk, its extent beside it, takes the write.
    linkC(flatDescriptor(diskExtent()));
    files::copy("new.bmp", "c:\\logo.sys");
    // Reading made.img itself shows that the write went through the descriptor into its extent, so
    // the refusals above came from the extra extent and not from the way the descriptor was made.
    EXPECT_EQ(typeFile(raw(), 63 * kSector, "LOGO.SYS"), "new startup");
}

// Each refusal comes before anything is written, says why in words that fit, QEMU's where the
// reason is its own, names the user's image, and is numbered by its kind: 75 for what Vantrel
// will not open, 57 for what cannot be read.
TEST_F(ImageFilesTest, WhatCannotOrMustNotBeOpenedIsRefusedWithItsReason) {
    // -u keeps qemu-img from opening the backing file, so an overlay can name one that is missing,
    // is a FIFO or is not made yet. No size can then be taken from it, which is why 20M is given.
    const auto qcow2 = [&](const char* name, const std::vector<std::string>& options) {
        fs::path image = machines() / name;
        std::vector<std::string> arguments = {"create", "-q", "-f", "qcow2", "-u"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), {image.string(), "20M"});
        qemuImg(arguments);
        return image;
    };
    const auto overlayOf = [&](const char* name, const fs::path& backing) {
        return qcow2(name, {"-b", backing.string(), "-F", "raw"});
    };
    // Starts from the good disk, so the result holds the same partition and files, and a refusal
    // has to come from the image's format.
    const auto converted = [&](const char* name, const std::vector<std::string>& options) {
        fs::path image = machines() / name;
        std::vector<std::string> arguments = {"convert", "-q"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), {raw().string(), image.string()});
        qemuImg(arguments);
        return image;
    };

    // The key is given to qemu-img alone, to make the image. Nothing passes it to the copy below.
    const fs::path encrypted = qcow2("secret.qcow2", {"--object", "secret,id=key,data=letmein", "-o",
                                                      "encrypt.format=aes,encrypt.key-secret=key"});
    const fs::path qcowOne = machines() / "old.qcow";
    qemuImg({"create", "-q", "-f", "qcow", qcowOne.string(), "20M"});
    // The file has the four signature bytes and nothing more. The version field after them is
    // zero, hence the "version 0" expected in QEMU's message.
    const fs::path signatureOnly = machines() / "signature.img";
    makeBlank(signatureOnly, 1 << 20);
    writeAt(signatureOnly, 0, "QFI\xfb");
    const fs::path gone = machines() / "gone.img";
    const fs::path orphan = overlayOf("orphan.qcow2", gone);
    ASSERT_EQ(::mkfifo((machines() / "fifo").c_str(), 0600), 0);
    const fs::path overFifo = overlayOf("over-fifo.qcow2", machines() / "fifo");
    const fs::path overDevice = overlayOf("over-device.qcow2", "/dev/zero");
    fs::create_directories(machines() / "folder");
    const fs::path overFolder = overlayOf("over-folder.qcow2", machines() / "folder");
    // a.qcow2 is made before b.qcow2 exists, which -u allows. C: links to a.qcow2, so the loop
    // closes where b names a, and the message must point there.
    const fs::path first = machines() / "a.qcow2", second = machines() / "b.qcow2";
    qcow2("a.qcow2", {"-b", second.string(), "-F", "qcow2"});
    qcow2("b.qcow2", {"-b", first.string(), "-F", "qcow2"});
    const fs::path differencing = converted("child.vhd", {"-O", "vpc"});
    // The conversion gives an ordinary VHD; disk type 4 marks it as a differencing one without a
    // parent having to exist.
    setVhdDiskType(differencing, 4);
    const fs::path dataElsewhere = qcow2("data.qcow2", {"-o", "data_file=" + usersFile().string()});
    // qemu-img was just given this file as the image's data file, so the text is put back. The
    // check at the end of the test then tells only what the copies did.
    writeFile(usersFile(), kUsersOwn);
    const fs::path streamed =
        converted("streamed.vmdk", {"-O", "vmdk", "-o", "subformat=streamOptimized"});
    // This qcow2 opens without complaint but holds no data, so its refusal comes later than the
    // others, when no volume is found on it.
    const fs::path blank = qcow2("blank.qcow2", {});

    struct Case {
        fs::path image;
        std::string reason;
        FailureCode code;
    };
    const auto backingIs = [](const fs::path& backing, const char* what) {
        return "names " + backing.string() + " as its backing file, which is " + what +
               ", not a disk image";
    };
    // The reasons are looked up as parts of the description, so one may be a bare fragment, as for
    // the signature alone, or a full sentence with commands, as for the stream-optimized VMDK.
    const Case cases[] = {
        {encrypted, "is encrypted, and its key is not known here", FailureCode::PathFileAccess},
        {qcowOne,
         "that QEMU cannot open: qemu-img: Could not open '" + qcowOne.string() +
             "': Unsupported qcow2 version 1",
         FailureCode::DeviceIo},
        {signatureOnly, "Unsupported qcow2 version 0", FailureCode::DeviceIo},
        {orphan, "is an overlay whose backing file " + gone.string() + " is missing",
         FailureCode::DeviceIo},
        {overFifo, backingIs(machines() / "fifo", "a FIFO"), FailureCode::PathFileAccess},
        {overDevice, backingIs("/dev/zero", "a device"), FailureCode::PathFileAccess},
        {overFolder, backingIs(machines() / "folder", "a folder"), FailureCode::PathFileAccess},
        {first,
         "has backing files that run in a loop: " + second.string() + " names " + first.string() +
             ", which is above it in the chain",
         FailureCode::DeviceIo},
        {differencing, "is a differencing VHD, which QEMU cannot open", FailureCode::PathFileAccess},
        {dataElsewhere, "keeps its data in another file, which Vantrel does not open",
         FailureCode::PathFileAccess},
        {streamed,
         "is a stream-optimized VMDK, which QEMU cannot write into: convert it with qemu-img convert "
         "-O vmdk " +
             streamed.string() + " " + (machines() / "streamed-sparse.vmdk").string() +
             " (or qemu-img convert -O raw " + streamed.string() + " " +
             (machines() / "streamed.img").string() + ")",
         FailureCode::PathFileAccess},
        {blank, "has neither a FAT volume nor a partition table", FailureCode::DeviceIo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image.string());
        linkC(c.image);
        const std::string before = readFile(c.image);
        const Failure failure = failureOf([] { files::copy("new.bmp", "c:\\logo.sys"); });
        // Comparing inside EXPECT_TRUE keeps a failure from printing two whole images, as
        // EXPECT_EQ would.
        EXPECT_TRUE(readFile(c.image) == before) << "the image changed";
        EXPECT_EQ(failure.code(), c.code);
        // The space after the path makes the match end at the full file name, with the reason
        // following in the same sentence.
        EXPECT_NE(failure.description().find("the disk image " + c.image.string() + " "),
                  std::string::npos)
            << failure.description();
        EXPECT_NE(failure.description().find(c.reason), std::string::npos) << failure.description();
    }
    EXPECT_EQ(readFile(usersFile()), kUsersOwn);
}

}  // namespace
