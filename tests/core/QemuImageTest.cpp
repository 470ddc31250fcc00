// SPDX-License-Identifier: GPL-3.0-or-later
// Drive C: on a disk in each of QEMU's formats and on chains of them.
#include "DriveFailures.h"
#include "QemuImages.h"

#include "platform/base/Failure.h"
#include "platform/files/DosPath.h"
#include "platform/files/Files.h"
#include "platform/image/VolumeLocator.h"

#include <cstdlib>
#include <tuple>

namespace fs = std::filesystem;
namespace disk = platform::disk;
namespace files = platform::files;
using platform::FailureCode;
using namespace test_images;

namespace {

// Runs the fixture's setup anew for each format, so every case converts its own image from the
// same raw disk.
class EveryQemuFormat : public QemuImageTest, public testing::WithParamInterface<Format> {};

TEST_P(EveryQemuFormat, IsADriveChangedInPlaceAndStaysValidInItsFormat) {
    const Format& format = GetParam();
    const fs::path image = machines() / ("win95." + format.driver);
    makeImage(image, format);

    // Goes through the c: link that makeImage set, so this covers the whole way from a DOS path to
    // the partition inside the image.
    const disk::VolumeLocation location = platform::locateDosPath("c:\\").volume.value();
    EXPECT_EQ(location.kind, format.kind);
    EXPECT_GE(location.virtualSize, fs::file_size(raw()));  // a VHD's rounds up to its geometry
    EXPECT_EQ(location.partition, 1);
    EXPECT_TRUE(files::exists("c:\\windows\\logow.sys"));
    // "old startup" is 11 bytes long, so the length comes from the directory entry that the
    // fixture wrote.
    EXPECT_EQ(files::length("c:\\logo.sys"), 11u);

    writeFile(sandbox.work() / "new.bmp", "new startup");
    files::copy("new.bmp", "c:\\logo.sys");
    files::makeDirectory("c:\\vantrel");
    // Source and target lie in the same image, so this copy both reads from it and writes to it.
    // The original is removed afterwards, and the copy must survive that.
    files::copy("c:\\windows\\logow.sys", "c:\\vantrel\\logow.sys");
    files::remove("c:\\windows\\logow.sys");

    // fileIn converts the image to raw with qemu-img and reads it with mtools, so these two checks
    // do not rely on the file layer that did the writing.
    EXPECT_EQ(fileIn(image, "LOGO.SYS"), "new startup");
    EXPECT_EQ(fileIn(image, "VANTREL/LOGOW.SYS"), "old shutdown");
    EXPECT_FALSE(files::exists("c:\\windows\\logow.sys"));
    // A write that replaced the image with a raw one could still pass the content checks; the
    // format that qemu-img reports would give it away.
    EXPECT_NE(qemuImg({"info", image.string()}).find("file format: " + format.driver), std::string::npos);
    expectClean(image, format);
    // No ExportSession is open in this test, so each operation has to end its own export before it
    // returns.
    EXPECT_TRUE(daemonsOn(image).empty()) << "an export outlived its operations";
    EXPECT_FALSE(anyMountBelow(sandbox.runtime()));
}

// The first field becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores and wants each name once. The flat VMDK is a small descriptor beside a separate
// extent file, so there the data lies outside the file that c: links to. The dynamic VHD is marked
// as not checkable, and expectClean passes over it.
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

// A write into an overlay lands in the overlay: the base keeps every byte.
TEST_F(QemuImageTest, AnOverlayTakesTheWriteAndItsBackingFileIsUntouched) {
    const fs::path base = machines() / "base.qcow2";
    // This also links c: to the base; linkC below has to point it at the overlay before anything
    // is written.
    makeImage(base, kQcow2);
    const fs::path overlay = machines() / "win95.qcow2";
    // The backing name is relative, and QEMU resolves it against the overlay's folder, not the
    // working directory. The location must therefore report the full path of the base.
    qemuImg({"create", "-f", "qcow2", "-F", "qcow2", "-b", "base.qcow2", overlay.string()});
    linkC(overlay);
    const std::string baseBefore = readFile(base);

    EXPECT_EQ(platform::locateDosPath("c:\\").volume->backingFile, base);
    writeFile(sandbox.work() / "new.bmp", "new startup");
    files::copy("new.bmp", "c:\\logo.sys");

    EXPECT_EQ(fileIn(overlay, "LOGO.SYS"), "new startup");
    EXPECT_EQ(fileIn(base, "LOGO.SYS"), "old startup");
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both images on a failure.
    EXPECT_TRUE(readFile(base) == baseBefore) << "the backing file changed";
    expectClean(overlay, kQcow2);
}

TEST_F(QemuImageTest, InternalSnapshotsStayAndRevertingOneGivesBackItsLogo) {
    const fs::path image = machines() / "win95.qcow2";
    makeImage(image, kQcow2);
    // The snapshot shares its clusters with the live disk, so the write that follows must go to
    // new clusters. If it changed the shared ones, applying the snapshot at the end would bring
    // back "new startup".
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
    // With -u qemu-img does not open the backing file, so nothing has to listen at the address;
    // the size must then be given, here 20M. The last two images form a chain: top names middle, a
    // local file, and only middle names the network.
    for (const auto& [image, backing, format] :
         {std::tuple{overNetwork, network, "raw"}, std::tuple{overOptions, options, "raw"},
          std::tuple{middle, network, "qcow2"}, std::tuple{top, middle.string(), "qcow2"}})
        qemuImg({"create", "-q", "-f", "qcow2", "-u", "-b", backing, "-F", format, image.string(), "20M"});

    // linked is the image behind c:, naming the one whose header holds the refused name. They
    // differ for top, where the message must blame middle, so the check has to follow the chain
    // beyond the first backing file.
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
    // Copied into a string because changing PATH may invalidate the pointer that getenv returns.
    const std::string path = std::getenv("PATH");
    setVariable("PATH", (sandbox.root() / "empty").c_str());
    const platform::Failure failure = failureOf([] { files::exists("c:\\logo.sys"); });
    // Put back before the checks, so that a failing one cannot leave later tests without their
    // tools.
    setVariable("PATH", path.c_str());
    EXPECT_EQ(failure.code(), FailureCode::DeviceIo);
    // The suggested command has to be complete: it names the image and, as its target, the same
    // path with the extension changed, win95.qcow2 to win95.img.
    for (const std::string& words :
         {std::string("qemu-storage-daemon (the package qemu-system-common)"),
          "qemu-img convert -O raw " + image.string() + " " + (machines() / "win95.img").string()})
        EXPECT_NE(failure.description().find(words), std::string::npos) << failure.description();
}
}  // namespace
