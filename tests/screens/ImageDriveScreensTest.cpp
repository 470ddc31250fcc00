// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskImages.h"
#include "ScreensFixture.h"
#include "ToolCalls.h"

#include "platform/files/DosPath.h"
#include "platform/image/ImageExport.h"
#include "platform/settings/SettingsStore.h"
#include "vantrel/shell/ChooseDrive.h"
#include "vantrel/state/MainSettings.h"

#include <QAction>
#include <QTimer>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace test_images;
using vantrel::shell::ChooseDrive;

namespace {

// An emulator's disk: a raw image with a FAT16 partition holding C:\WINDOWS\ and its two
// screens; C: is still the sandbox folder, with the program directory c:\vantrel\ in it.
class ImageDriveScreensTest : public ScreensFixture {
protected:
    // Runs before each test body. The image's root gets WINDOWS but no LOGO.SYS, so on the image
    // the startup screen begins as the default, and a test that needs one puts it there itself.
    // Drive C: is not linked to the image until a test clicks OK in the dialog.
    ImageDriveScreensTest() {
        image = home() / "86box" / "win95.img";
        fs::create_directories(image.parent_path());
        // The offset is kept because the later helper calls on the image take it. It also fits the
        // raw copies that qemu-img makes, since a conversion keeps the disk's layout.
        offset = makePartitionedImage(image, 16, 131072, "WIN95");
        mtools(image, offset, {"mmd", "::WINDOWS"});
        putFile(image, offset, "WINDOWS/LOGOW.SYS", logoBitmap(kShutdownColour));
        putFile(image, offset, "WINDOWS/LOGOS.SYS", logoBitmap(kTurnOffColour));
    }

    // Leaves the dialog open with the path typed and nothing linked yet, so a caller can read the
    // captions first or click OK at once. It uses the current value of `image`: a test that points
    // `image` at an overlay or a converted disk chooses that one.
    ChooseDrive* chooseImage() {
        main->drivec->trigger();
        auto* window = platform::forms().find<ChooseDrive>();
        window->Location->setText(text(image));
        return window;
    }

    // Reads the image file directly at the partition's offset, so it fits only while `image` is
    // raw. Tests on other formats convert to raw first and read the copy.
    std::string startupOnImage() const { return typeFile(image, offset, "LOGO.SYS"); }

    fs::path image;
    std::uint64_t offset = 0;
};

TEST_F(ImageDriveScreensTest, ChoosingTheImageShowsWhatItHoldsAndKeepsTheProgramDirectory) {
    EXPECT_TRUE(main->Tools->actions().contains(main->drivec));
    EXPECT_EQ(main->drivec->text(), "Choose &Drive C:...");
    ChooseDrive* window = chooseImage();
    EXPECT_TRUE(window->Current->caption().startsWith("the folder "))
        << window->Current->caption().toStdString();
    const QString found = window->Found->caption();
    EXPECT_TRUE(found.contains("raw disk image, partition 1 (type 06), FAT16.")) << found.toStdString();
    EXPECT_TRUE(found.contains("Volume label WIN95.")) << found.toStdString();
    EXPECT_TRUE(found.contains("\\WINDOWS\\ found; \\LOGO.SYS not found.")) << found.toStdString();
    EXPECT_TRUE(window->Note->caption().contains(
        "links it as drive D:, and the Vantrel directory becomes d:\\vantrel\\."))
        << window->Note->caption().toStdString();

    window->OK->click();
    EXPECT_EQ(platform::driveImage('c'), fs::canonical(image));
    EXPECT_EQ(fs::canonical(platform::driveFolder('d')), fs::canonical(driveC()));
    EXPECT_EQ(main->programDirectory(), "d:\\vantrel\\");
    // The setting is checked in the store as well as in the window, because the window's copy
    // alone would be lost when the program ends.
    EXPECT_EQ(platform::SettingsStore::forUser().read(vantrel::state::settings::kApplication,
                                                      vantrel::state::settings::kSection,
                                                      vantrel::state::settings::kProgramDirectoryRead, ""),
              "d:\\vantrel\\");
    EXPECT_TRUE(messages().empty());
}

TEST_F(ImageDriveScreensTest, AnImageThatCannotBeADriveIsNotLinked) {
    const fs::path qcow = home() / "win95.qcow2";
    // The length 8 is needed because the literal holds zero bytes; built from a plain C string it
    // would end before the first of them. With the 4096 zeros the file is 4104 bytes: it is
    // recognised as qcow2 by how it begins, but it is no disk that can be opened.
    writeFile(qcow, std::string("QFI\xfb\0\0\0\3", 8) + std::string(4096, '\0'));
    main->drivec->trigger();
    auto* window = platform::forms().find<ChooseDrive>();
    window->Location->setText(text(qcow));
    EXPECT_TRUE(window->Found->caption().contains("is a qcow2 image that QEMU cannot open"))
        << window->Found->caption().toStdString();
    window->OK->click();
    // The dialog already gave the reason in Found; clicking OK regardless must give it once in a
    // message box and leave both the link and the program directory as they were.
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(messages()[0].contains("is a qcow2 image"));
    EXPECT_FALSE(platform::driveImage('c'));
    EXPECT_EQ(main->programDirectory(), "c:\\vantrel\\");
}

TEST_F(ImageDriveScreensTest, ChoosingAnOverlayShowsItsFormatItsBackingFileAndTheDiskSize) {
    if (const std::optional<std::string> missing = platform::disk::missingExportHelper())
        GTEST_SKIP() << "exports need " << *missing;
    const fs::path base = image.parent_path() / "base.qcow2";
    qemuImg({"convert", "-O", "qcow2", image.string(), base.string()});
    const fs::path overlay = image.parent_path() / "win95.qcow2";
    // The backing file is named without a folder, which QEMU resolves against the overlay's own
    // folder, so the two files must stay side by side. The caption shows the name as it is stored
    // here.
    qemuImg({"create", "-f", "qcow2", "-F", "qcow2", "-b", "base.qcow2", overlay.string()});
    main->drivec->trigger();
    auto* window = platform::forms().find<ChooseDrive>();
    window->Location->setText(text(overlay));
    const QString found = window->Found->caption();
    EXPECT_TRUE(found.contains("A qcow2 image over base.qcow2, partition 1 (type 06), FAT16."))
        << found.toStdString();
    // At 512 bytes a sector, the 131072 given to makePartitionedImage come to 67108864 bytes,
    // which is 64 MiB. The overlay was created without a size and so takes its base's.
    EXPECT_TRUE(found.contains("Disk size: 64.0 MiB.")) << found.toStdString();

    // Without QEMU's daemon: the package to install, and the conversion that does without it.
    const std::string path = std::getenv("PATH");
    // PATH is changed only around setText, because the image is examined while the text change is
    // handled; the caption read afterwards still holds that result. The old value was copied to a
    // string first, as setting the variable may invalidate the pointer from getenv.
    setVariable("PATH", (home() / "no-qemu").c_str());
    window->Location->setText(text(base));
    setVariable("PATH", path.c_str());
    const QString refused = window->Found->caption();
    EXPECT_TRUE(refused.contains("needs qemu-storage-daemon (the package qemu-system-common) installed"))
        << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("qemu-img convert -O raw %1 ").arg(text(base))))
        << refused.toStdString();
}

// The event loop turns while mtools writes: a timer due meanwhile fires before the handler ends.
TEST_F(ImageDriveScreensTest, TheEventLoopTurnsWhileAChangeWritesTheImage) {
    chooseImage()->OK->click();
    chooseInDialog(text(writeSelection("my logo.bmp", logoBitmap(kSelectedColour))));
    bool turned = false;
    // A timer of zero milliseconds still needs an event loop to fire. The test turns none between
    // here and the check, so only the click's handler can have set `turned`.
    QTimer::singleShot(0, [&] { turned = true; });
    main->chstart->click();
    EXPECT_TRUE(turned);
    EXPECT_TRUE(startupOnImage() == logoBitmap(kSelectedColour));
}

// Change Startup and Restore Startup on an overlay are each one export of it, writable from the
// start, and one check of its backing chain: one qemu-img info for the whole chain.
TEST_F(ImageDriveScreensTest, ChangeOnAnOverlayExportsItOnceAndChecksItsChainOnce) {
    if (const std::optional<std::string> missing = platform::disk::missingExportHelper())
        GTEST_SKIP() << "exports need " << *missing;
    const fs::path base = image.parent_path() / "base.qcow2";
    qemuImg({"convert", "-O", "qcow2", image.string(), base.string()});
    // `image` is redirected only after the conversion has read the raw disk, and before
    // chooseImage, which types whatever path `image` then holds.
    image = image.parent_path() / "win95.qcow2";
    qemuImg({"create", "-q", "-f", "qcow2", "-F", "qcow2", "-b", base.string(), image.string()});
    chooseImage()->OK->click();
    chooseInDialog(text(writeSelection("my logo.bmp", logoBitmap(kSelectedColour))));
    // Recording starts after the image and the logo have been chosen, so tool runs caused by the
    // dialogs stay out of the counts.
    const ToolCalls calls(home() / "tools", {"qemu-img", "qemu-storage-daemon"});

    main->chstart->click();
    EXPECT_EQ(messages(), std::vector<QString>{});
    EXPECT_EQ(calls.count({"qemu-storage-daemon"}), 1);
    // The chain has two files, overlay and base, yet one info call must cover both; a check made
    // file by file would count 2.
    EXPECT_EQ(calls.count({"qemu-img", "info"}), 1);
    const fs::path raw = home() / "read-back.img";
    // The conversion reads through the overlay into its base, so the raw copy shows the disk as a
    // machine would see it, and mtools can work on it at the same offset.
    convertToRaw(image, raw);
    EXPECT_TRUE(typeFile(raw, offset, "LOGO.SYS") == logoBitmap(kSelectedColour));

    // Without this the counts below would add Restore's calls to those of Change and come to 2.
    calls.clear();
    main->Command2->click();
    EXPECT_EQ(messages(), std::vector<QString>{});
    EXPECT_EQ(calls.count({"qemu-storage-daemon"}), 1);
    EXPECT_EQ(calls.count({"qemu-img", "info"}), 1);
    convertToRaw(image, raw);
    EXPECT_EQ(mtools(raw, offset, {"mdir", "-b", "::"}), "::/WINDOWS/\n");
}

// The emulator's disk in each format that its emulator keeps: raw as 86Box makes it, the others
// made from it by qemu-img and changed in place through QEMU's block layer.
class EveryDiskFormat : public ImageDriveScreensTest, public testing::WithParamInterface<std::string> {
protected:
    // The fixture's constructor has already built the raw disk, which is the source of the
    // conversion. The parameter serves both as qemu-img's format name and as the file's extension:
    // "vdi" gives win95.vdi. A skip here also skips the test body.
    void SetUp() override {
        if (GetParam() == "raw") return;
        if (const std::optional<std::string> missing = platform::disk::missingExportHelper())
            GTEST_SKIP() << "exports need " << *missing;
        const fs::path converted = image.parent_path() / ("win95." + GetParam());
        std::vector<std::string> arguments = {"convert", "-O", GetParam()};
        if (GetParam() == "vpc") arguments.insert(arguments.end(), {"-o", "subformat=dynamic"});
        arguments.insert(arguments.end(), {image.string(), converted.string()});
        qemuImg(arguments);
        // With the raw original gone, no step can pass by reading or writing it in place of the
        // converted disk.
        fs::remove(image);
        image = converted;
    }

    // The disk's raw data, read back by qemu-img for the formats that are not raw.
    fs::path disk() {
        // For raw this is the live image and not a copy, so callers must only read from it. For
        // the other formats each call converts afresh, so a result shows the disk as it is at that
        // moment and must be fetched again after a change.
        if (GetParam() == "raw") return image;
        fs::path raw = home() / "read-back.img";
        fs::remove(raw);
        convertToRaw(image, raw);
        return raw;
    }
};

TEST_P(EveryDiskFormat, ChangeViewAndRestoreWorkOnTheImage) {
    chooseImage()->OK->click();
    const fs::path selection = writeSelection("my logo.bmp", logoBitmap(kSelectedColour));
    chooseInDialog(text(selection));
    ASSERT_TRUE(changeButtonsEnabled());

    main->chstart->click();
    EXPECT_TRUE(typeFile(disk(), offset, "LOGO.SYS") == readFile(selection));
    EXPECT_FALSE(main->chstart->isEnabled());
    // The picture is emptied so that the colour checked below can come only from what View Startup
    // loads from the drive, not from an earlier preview.
    main->open->setPicture(QPixmap());
    main->vstart->trigger();
    EXPECT_EQ(previewColour(), kSelectedColour);

    main->Command3->click();  // the reference copy, from the program directory on its own letter
    EXPECT_TRUE(typeFile(disk(), offset, "WINDOWS/LOGOW.SYS") == logoBitmap(kReferenceShutdownColour));
    main->Command2->click();
    EXPECT_EQ(mtools(disk(), offset, {"mdir", "-b", "::"}), "::/WINDOWS/\n");
    // The first click deleted the file, so this one finds it absent and says so. Comparing the
    // whole list also proves that the steps before it showed no message.
    main->Command2->click();
    EXPECT_EQ(messages(), std::vector<QString>{"The startup logo is already set to default."});
    main->Restoreall->trigger();
    EXPECT_TRUE(typeFile(disk(), offset, "WINDOWS/LOGOS.SYS") == logoBitmap(kReferenceTurnOffColour));
    if (GetParam() == "raw") return;
    // The file must still have its own format: a change that replaced it with raw data would pass
    // the content checks above but fail here.
    EXPECT_NE(qemuImg({"info", image.string()}).find("file format: " + GetParam()), std::string::npos);
    std::string said;
    if (GetParam() != "vpc") {  // qemu-img checks no VHD
        EXPECT_EQ(checkImage(image, said), 0) << said;
    }
}

// The last argument names each case after its format, so one can be run by itself, for instance
// with a filter ending in "/qcow2". Such names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, EveryDiskFormat,
                         testing::Values("raw", "qcow2", "vdi", "vpc", "vmdk", "vhdx"),
                         [](const testing::TestParamInfo<std::string>& tested) { return tested.param; });

// QEMU holds shared OFD locks on bytes of the images it runs.
TEST_F(ImageDriveScreensTest, ChangeWhileAMachineRunsChangesNothingAndSaysWhy) {
    chooseImage()->OK->click();
    putFile(image, offset, "LOGO.SYS", logoBitmap(kStartupColour));
    chooseInDialog(text(writeSelection("my logo.bmp", logoBitmap(kSelectedColour))));
    // The lock lasts as long as this descriptor is open, so it has to stay open across the click.
    // It is taken only after the image has been linked and filled, so that Change is the step that
    // meets it.
    const int machine = lockAsQemuDoes(image);
    ASSERT_GE(machine, 0);

    main->chstart->click();
    ::close(machine);
    EXPECT_TRUE(startupOnImage() == logoBitmap(kStartupColour));
    EXPECT_TRUE(main->chstart->isEnabled());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(messages()[0].startsWith("Run-time error '70':")) << messages()[0].toStdString();
    // The message is expected to name the canonical path, which is what drive C: is linked to and
    // may differ from the path typed if a folder on the way is a symbolic link.
    EXPECT_TRUE(messages()[0].contains(
        QStringLiteral("The disk image %1 is in use by another program. Shut down the machine that "
                       "uses it, then try again.")
            .arg(text(fs::canonical(image)))))
        << messages()[0].toStdString();
}

// Only a file that the volume shows to be absent gives the default messages.
TEST_F(ImageDriveScreensTest, AMissingToolOrImageIsNeverTakenForADefaultScreen) {
    chooseImage()->OK->click();
    putFile(image, offset, "LOGO.SYS", logoBitmap(kStartupColour));
    chooseInDialog(text(writeSelection("my logo.bmp", logoBitmap(kSelectedColour))));
    // Clears the messages after checking them, so each call speaks only for the action just before
    // it. The ASSERT leaves this lambda alone, not the test.
    const auto expectOneMessage = [this](const QString& part) {
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_TRUE(messages()[0].contains(part)) << messages()[0].toStdString();
        EXPECT_FALSE(messages()[0].contains("default")) << messages()[0].toStdString();
        fakes.messageBoxes.texts.clear();
    };

    const std::string path = std::getenv("PATH");
    const fs::path noTools = home() / "no-tools";
    // An existing but empty folder as the whole PATH: none of the mtools programs can be found,
    // while the image itself stays readable.
    fs::create_directories(noTools);
    ::setenv("PATH", noTools.c_str(), 1);
    main->Command2->click();
    expectOneMessage("disk images are written with mtools; install the package mtools");
    main->vstart->trigger();  // reading needs no mtools
    EXPECT_EQ(previewColour(), kStartupColour);
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_TRUE(startupOnImage() == logoBitmap(kStartupColour));

    const fs::path moved = image.string() + ".moved";
    fs::rename(image, moved);
    // fs::canonical fails for a path that does not exist, and the image has just been renamed. So
    // only its folder is resolved, and the file name is added afterwards.
    const QString missing = QStringLiteral("the disk image %1 of drive C: is not there")
                                .arg(text(fs::canonical(image.parent_path()) / image.filename()));
    main->Command2->click();
    expectOneMessage(missing);
    main->vstart->trigger();
    expectOneMessage(missing);
    main->chstart->click();
    expectOneMessage(missing);
    fs::rename(moved, image);
    EXPECT_TRUE(startupOnImage() == logoBitmap(kStartupColour));
}

}  // namespace
