// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreensFixture.h"

#include <gmock/gmock.h>

#include <QBuffer>

namespace fs = std::filesystem;
using testing::ElementsAre;

namespace {

const QString kSizeWarning = QStringLiteral(
    "Warning the file you selected may not be the correct size.  However it may still work.  "
    "See help for more info.");

using SelectionTest = ScreensFixture;

std::string encoded(const QImage& picture, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, format)) << format;
    return bytes.toStdString();
}

// Red on the left, blue on the right.
QImage halves(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x) picture.setPixel(x, y, qRgb(255, 0, 0));
    return picture;
}

// The bitmaps stay first; a first user's photo is listed by the next entry, which names every
// format that the preview reads, whichever decoder reads it.
TEST_F(SelectionTest, TheDialogListsBitmapsThenEveryPictureReadThenAllFiles) {
    const fs::path photo = writeSelection("photo.jpg", encoded(halves({64, 48}), "JPEG"));
    chooseInDialog(text(photo));
    const QStringList entries = fakes.fileDialogs.requests.at(0).filter.split(u'|');
    ASSERT_EQ(entries.size(), 6);
    EXPECT_EQ(entries[0], "Bitmaps (*.bmp;*.sys)");
    EXPECT_EQ(entries[2], "Pictures (" + entries[3] + ")");
    const QStringList patterns = entries[3].split(u';');
    for (const char* pattern :
         {"*.bmp", "*.sys", "*.jpg", "*.jpeg", "*.png", "*.gif", "*.webp", "*.svg", "*.svgz"})
        EXPECT_TRUE(patterns.contains(pattern)) << pattern;
    EXPECT_EQ(entries[4], "All Files (*.*)");
    EXPECT_EQ(entries[5], "*.*");
    EXPECT_EQ(main->Label1->caption(), shownPath(photo));
    EXPECT_THAT(messages(), ElementsAre(kSizeWarning));
}

// A camera's photo taken with the camera turned: its pixels lie sideways, and the orientation
// that its EXIF data gives (6: turn a quarter clockwise) stands it up, as the logo maker shows it.
TEST_F(SelectionTest, APhotoIsPreviewedTheWayItsOrientationStandsIt) {
    const std::string jpeg = encoded(halves({80, 40}), "JPEG");
    const std::string tiff =
        std::string("MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
    const std::string exif = "Exif" + std::string(2, '\0') + tiff;
    const std::string segment = "\xff\xe1" + std::string{char(0), char(exif.size() + 2)} + exif;
    const fs::path photo = writeSelection("turned.jpg", jpeg.substr(0, 2) + segment + jpeg.substr(2));
    dropFiles({text(photo)});
    ASSERT_EQ(main->Label1->caption(), shownPath(photo));
    const QImage shown = main->open->picture().toImage();
    const auto colourAt = [&](double x, double y) {
        return QColor(shown.pixel(int(x * shown.width()), int(y * shown.height())));
    };
    EXPECT_GT(colourAt(0.25, 0.25).red(), 200);
    EXPECT_GT(colourAt(0.75, 0.25).red(), 200) << "the left half is on top";
    EXPECT_GT(colourAt(0.25, 0.75).blue(), 200);
    EXPECT_GT(colourAt(0.75, 0.75).blue(), 200);
}

}  // namespace
