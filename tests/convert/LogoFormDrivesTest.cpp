// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogoFormFixture.h"

#include "DiskImages.h"
#include "platform/files/DosPath.h"
#include "platform/image/ImageExport.h"

#include <QBuffer>

namespace {

namespace fs = std::filesystem;
using namespace test_images;

// Drive C: is a disk image, raw or in one of QEMU's formats, that holds c:\pics\photo.png.
class LogoFormOnAnImage : public LogoFormTest, public testing::WithParamInterface<const char*> {
protected:
    // The volume is made raw in either case and converted afterwards for QEMU's format. Drive C:
    // is then a link to the finished image, in place before the test opens the form.
    void SetUp() override {
        const bool qemu = std::string_view(GetParam()) != "raw";
        // Only the QEMU case depends on the helper. The skip returns from here, and the test body
        // does not run.
        if (const std::optional<std::string> missing = platform::disk::missingExportHelper();
            qemu && missing)
            GTEST_SKIP() << "exports need " << *missing;
        const fs::path raw = home() / "made.img";
        makeBareVolume(raw, 16, 40960);
        mtools(raw, 0, {"mmd", "::PICS"});
        putFile(raw, 0, "PICS/PHOTO.PNG", photo());
        image = qemu ? home() / "win95.qcow2" : raw;
        if (qemu) qemuImg({"convert", "-O", "qcow2", raw.string(), image.string()});
        // create_symlink makes no folders and throws if the name is taken, so the parent comes
        // first and C: must not be mapped yet.
        fs::create_directories(platform::driveMapping('c').parent_path());
        fs::create_symlink(image, platform::driveMapping('c'));
    }

    // Drawn and encoded anew at each call. The test compares bytes with a second call, so the same
    // picture has to give the same PNG.
    static std::string photo() {
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(QColor(0, 128, 128));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return png.toStdString();
    }

    // What the image's volume holds, read back by mtools.
    std::string photoOnTheImage() const {
        // The extension tells the formats apart: made.img is read directly, win95.qcow2 is first
        // turned back into a raw copy.
        if (image.extension() == ".img") return typeFile(image, 0, "PICS/PHOTO.PNG");
        const fs::path back = home() / "back.img";
        convertToRaw(image, back);
        return typeFile(back, 0, "PICS/PHOTO.PNG");
    }

    fs::path image;
};

// The worker reads the picture from the volume, exporting the image itself where QEMU must, and
// Save is refused the source there as on a folder.
TEST_P(LogoFormOnAnImage, ReadsThePictureAndNeverSavesOverIt) {
    LogoForm* form = openFromToolsMenu();
    form->useSource(QStringLiteral("c:\\pics\\photo.png"));
    waitForPreview(form);
    EXPECT_TRUE(fakes.messageBoxes.texts.empty()) << fakes.messageBoxes.texts.front().toStdString();
    ASSERT_TRUE(form->Save->isEnabled());
    EXPECT_EQ(previewOf(form), expectedPreview(form));
    // Two answers for one Save: the source's own path, in another case than it was opened with, is
    // refused, and the dialog, still open, is then cancelled.
    answerDialog(QStringLiteral("C:\\PICS\\PHOTO.PNG"));
    answerDialog(std::nullopt);
    form->Save->click();
    ASSERT_EQ(fakes.fileDialogs.refusals.size(), 1u);
    EXPECT_TRUE(
        fakes.fileDialogs.refusals[0].startsWith("C:\\PICS\\PHOTO.PNG is the picture that the logo"))
        << fakes.fileDialogs.refusals[0].toStdString();
    EXPECT_TRUE(fakes.messageBoxes.texts.empty());
    // The windows end before the image is read back, so a write made on closing would show up too.
    platform::forms().end();
    EXPECT_EQ(photoOnTheImage(), photo());
}

// Names the cases raw and qcow2 instead of by index; googletest allows only letters, digits and
// underscores here.
std::string driveName(const testing::TestParamInfo<const char*>& drive) { return drive.param; }

INSTANTIATE_TEST_SUITE_P(Drives, LogoFormOnAnImage, testing::Values("raw", "qcow2"), driveName);

}  // namespace
