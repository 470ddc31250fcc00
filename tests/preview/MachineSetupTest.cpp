// SPDX-License-Identifier: GPL-3.0-or-later
#include "BootDisks.h"
#include "ChildProcess.h"
#include "Sandbox.h"

#include "DiskImages.h"

#include "platform/image/DiskImage.h"
#include "platform/image/VolumeLocator.h"
#include "platform/base/Failure.h"
#include "platform/emulator/ImageFormat.h"

#include "platform/settings/SettingsStore.h"
#include "platform/emulator/QemuArguments.h"
#include "vantrel/preview/PreviewSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using namespace platform::emulator;
using vantrel::preview::readMachineOptions;
using vantrel::preview::SettingRefused;

namespace {

// The value that follows `option` in the arguments.
QString after(const QStringList& arguments, const char* option) {
    const qsizetype at = arguments.indexOf(QLatin1String(option));
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QStringLiteral("<none>");
}

TEST(QemuArguments, BootTheDiskAsIdeMasterInASnapshotWithNoNetworkSoundOrWindow) {
    const QStringList arguments =
        qemuArguments(MachineOptions{}, Accelerator::Tcg, {"/images/win95.img", "raw"});
    EXPECT_EQ(after(arguments, "-M"), "pc");
    EXPECT_EQ(after(arguments, "-cpu"), "pentium");
    EXPECT_EQ(after(arguments, "-m"), "64");
    EXPECT_EQ(after(arguments, "-vga"), "std");
    EXPECT_EQ(after(arguments, "-accel"), "tcg");
    EXPECT_EQ(after(arguments, "-display"), "none");
    EXPECT_EQ(after(arguments, "-nic"), "none");
    EXPECT_EQ(after(arguments, "-audiodev"), "none,id=nosound");
    EXPECT_TRUE(arguments.contains("-nodefaults"));
    // The whole value is compared, so a lost or added property fails. snapshot=on sends the
    // guest's writes to a temporary file instead of the image, and file.locking=off lets QEMU open
    // an image that another machine has locked.
    EXPECT_EQ(after(arguments, "-drive"),
              "file=/images/win95.img,format=raw,if=ide,index=0,media=disk,snapshot=on,file.locking=off");
    EXPECT_EQ(after(arguments, "-accel"), "tcg");
    EXPECT_EQ(after(qemuArguments(MachineOptions{}, Accelerator::Kvm, {"/a.img", "raw"}), "-accel"),
              "kvm");
}

// A path is one value whatever it holds: commas doubled, a relative one made absolute, so that
// neither an option nor a "protocol:" prefix can come out of it.
TEST(QemuArguments, AnImagePathStaysOneAbsoluteValue) {
    struct Case {
        fs::path image;
        QString file;
    };
    // Relative paths are expected to be resolved against the current folder. The result begins
    // with a slash, so QEMU cannot read the "nbd:" in it as a protocol.
    const QString here = QString::fromStdString(fs::current_path().string());
    // QEMU reads a doubled comma inside a value as one literal comma. The expected texts end with
    // "format=vpc," to prove that the file value stops where it should and that the real format
    // follows.
    const std::vector<Case> cases = {
        {"/disks/a,format=qcow2,b.img", "file=/disks/a,,format=qcow2,,b.img,format=vpc,"},
        {"nbd:host:10809", "file=" + here + "/nbd:host:10809,format=vpc,"},
        {"/disks/win 95.vhd", "file=/disks/win 95.vhd,format=vpc,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image.string());
        EXPECT_TRUE(after(qemuArguments(MachineOptions{}, Accelerator::Tcg, {c.image, "vpc"}), "-drive")
                        .startsWith(c.file));
    }
}

// The source is declared raw, so qemu-img does not probe it. `format` holds the output options and
// goes before the two paths. The function returns void because a fatal assertion can only stand in
// such a function.
void convertImage(const fs::path& from, const fs::path& to, const std::vector<std::string>& format) {
    std::vector<std::string> arguments = {"convert", "-q", "-f", "raw"};
    arguments.insert(arguments.end(), format.begin(), format.end());
    arguments.insert(arguments.end(), {from.string(), to.string()});
    ASSERT_EQ(runChild(ChildRun("qemu-img", arguments)).exitCode, 0);
}

// Raw is named only by the layer's own reading of the image; every other format is the one its
// signature tells, and an image that is neither is refused rather than handed to QEMU as raw.
TEST(ImageFormat, RawOnlyByTheLayersReadingAndOtherFormatsByTheirSignatures) {
    Sandbox sandbox;
    const fs::path raw = sandbox.root() / "win95.img";
    test_images::makeColourBootDisk(raw);
    struct Case {
        const char* name;
        std::vector<std::string> convertTo;
        QString format;
    };
    // An empty `convertTo` stands for the raw disk as it was made. Both kinds of VHD are listed
    // because a fixed one has its signature only in the footer at the end, while a dynamic one
    // also has a copy at the start.
    const std::vector<Case> cases = {
        {"win95.img", {}, "raw"},
        {"fixed.vhd", {"-O", "vpc", "-o", "subformat=fixed"}, "vpc"},
        {"dynamic.vhd", {"-O", "vpc"}, "vpc"},
        {"win95.qcow2", {"-O", "qcow2"}, "qcow2"},
        {"win95.vdi", {"-O", "vdi"}, "vdi"},
        {"win95.vmdk", {"-O", "vmdk"}, "vmdk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path image = sandbox.root() / c.name;
        if (!c.convertTo.empty()) convertImage(raw, image, c.convertTo);
        EXPECT_EQ(qemuFormatOf(image, "c:\\"), c.format);
    }

    const fs::path blank = sandbox.root() / "blank.img";
    // Creates the empty file first, because resize_file() needs one that exists. The file then
    // grows to 1 << 20 = 1,048,576 bytes that read as zeros, with no signature and nothing that
    // marks it as a disk.
    std::ofstream{blank}.close();
    fs::resize_file(blank, 1 << 20);
    EXPECT_THROW(qemuFormatOf(blank, "c:\\"), platform::Failure);
}

// Hands back the Failure that the operation throws, so that two of them can be compared. If
// nothing is thrown, the test is marked as failed and a placeholder comes back; its InternalError
// code also differs from the one the caller expects. Other exceptions pass through.
platform::Failure failureOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const platform::Failure& failure) {
        return failure;
    }
    ADD_FAILURE() << "no failure";
    return platform::Failure(platform::FailureCode::InternalError, "");
}

// What the drive refuses, the preview refuses in the same words, never falling back on what
// QEMU's own probe would boot.
TEST(ImageFormat, AnImageThatTheDriveRefusesIsRefusedInTheSameWords) {
    Sandbox sandbox;
    const fs::path raw = sandbox.root() / "win95.img";
    test_images::makeColourBootDisk(raw);
    const fs::path outside = sandbox.root() / "extent-outside.vmdk";
    // monolithicFlat splits the image into a small text descriptor and a separate data file. That
    // is why the descriptor can be read and edited as plain text below.
    test_images::qemuImg(
        {"create", "-q", "-f", "vmdk", "-o", "subformat=monolithicFlat", outside.string(), "1M"});
    std::string descriptor = test_images::readAt(outside, 0, fs::file_size(outside));
    // The 26 characters replaced are the 24 of the data file's name and its two quotes. The new
    // name has its own quotes, so the descriptor stays well formed and only the place of the data
    // changes.
    descriptor.replace(descriptor.find("\"extent-outside-flat.vmdk\""), 26, "\"/etc/shadow\"");
    std::ofstream(outside, std::ios::binary | std::ios::trunc) << descriptor;
    const fs::path overZero = sandbox.root() / "over-zero.qcow2";
    // Option -u records the backing file without opening it, so the size must be given as 16M.
    test_images::qemuImg(
        {"create", "-q", "-f", "qcow2", "-u", "-b", "/dev/zero", "-F", "raw", overZero.string(), "16M"});
    const fs::path streamed = sandbox.root() / "streamed.vmdk";
    test_images::qemuImg({"convert", "-q", "-O", "vmdk", "-o", "subformat=streamOptimized", raw.string(),
                          streamed.string()});
    const std::pair<fs::path, const char*> cases[] = {
        {outside, "keeps part of its disk in /etc/shadow, which is not a file beside it"},
        {overZero, "names /dev/zero as its backing file, which is a device"},
        {streamed, "is a stream-optimized VMDK"},
    };
    for (const auto& [refused, reason] : cases) {
        SCOPED_TRACE(refused.string());
        const fs::path image = refused;
        const platform::Failure preview = failureOf([&] { qemuFormatOf(image, "c:\\"); });
        const platform::Failure drive = failureOf([&] { platform::disk::locateVolume(image, "c:\\"); });
        // The same text from both is not enough, as both could fail for some unrelated reason. The
        // check for `reason` below makes sure that it is the refusal meant for this image.
        EXPECT_EQ(preview.description(), drive.description());
        EXPECT_EQ(preview.code(), platform::FailureCode::PathFileAccess);
        EXPECT_NE(preview.description().find(reason), std::string::npos) << preview.description();
    }
}

// Each test gets its own Sandbox, as the test of absent keys needs a store in which nothing was
// written. store() fixes the program and section names, so the tests give only key and value.
class MachineSettings : public ::testing::Test {
protected:
    static void store(const char* key, const char* value) {
        platform::SettingsStore::forUser().write("Zephalon Software", "Boot Preview", key, value);
    }
    Sandbox sandbox_;
};

TEST_F(MachineSettings, AbsentKeysGiveTheMachineThatWindows95Likes) {
    const MachineOptions options = readMachineOptions();
    EXPECT_EQ(options.machine, "pc");
    EXPECT_EQ(options.cpu, "pentium");
    EXPECT_EQ(options.memoryMiB, 64);
    EXPECT_EQ(options.vga, "std");
    EXPECT_EQ(options.accelerator, Accelerator::Automatic);
}

TEST_F(MachineSettings, StoredValuesAreTaken) {
    // The key is written in lower case here, while the refusals below name it "Machine", so keys
    // must be found whatever their case.
    store("machine", "isapc");
    store("CPU", "pentium3");
    store("Memory", "128");
    store("VGA", "cirrus");
    // Upper case on purpose: the accelerator's name has to be recognised in this spelling as well
    // as in lower case.
    store("Accelerator", "TCG");
    const MachineOptions options = readMachineOptions();
    EXPECT_EQ(options.machine, "isapc");
    EXPECT_EQ(options.cpu, "pentium3");
    EXPECT_EQ(options.memoryMiB, 128);
    EXPECT_EQ(options.vga, "cirrus");
    EXPECT_EQ(options.accelerator, Accelerator::Tcg);
}

// A value that would add options to QEMU's command line, or is no size, is refused by name.
TEST_F(MachineSettings, ValuesThatAreNoQemuNamesAreRefusedWithTheKey) {
    // The memory cases show that the size is a bare number within bounds: "64M" has a unit, 0 is
    // too small and 4096 too large, whereas 128 is taken above. In the names, a comma, a space or
    // a leading hyphen could start another property or option.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"CPU", "pentium,+sse2"},
        {"Machine", "pc -hda /etc/shadow"},
        {"VGA", ""},
        {"Machine", "-pc"},
        {"Memory", "64M"},
        {"Memory", "0"},
        {"Memory", "4096"},
        {"Accelerator", "hax"},
    };
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(std::string(key) + "=" + value);
        // A new sandbox for each case, so that a bad value from an earlier one is not still
        // stored. Otherwise the refused CPU could be reported again when Memory is the key under
        // test.
        Sandbox fresh;
        store(key, value);
        try {
            readMachineOptions();
            // Reached only if the value was accepted, which is the failure this test looks for. An
            // exception of another type is not caught here and fails the test as well.
            ADD_FAILURE() << "taken";
        } catch (const SettingRefused& refused) {
            // Key and value must appear together, for example: setting Memory is "64M". The
            // message thus tells the user which entry to correct and what it holds now.
            EXPECT_NE(
                std::string(refused.what()).find(std::string("setting ") + key + " is \"" + value + "\""),
                std::string::npos)
                << refused.what();
        }
    }
}

}  // namespace
