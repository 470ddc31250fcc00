// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/LogoSource.h"

#include "Sandbox.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace vantrel::logo {
namespace {

namespace fs = std::filesystem;

// Checks that a source which keeps its decoded picture gives the same encoded logo, byte for byte,
// as a conversion started afresh from the picture in memory. The tests save a painted picture as a
// PNG, read it into a source, then change the options step by step and compare after each change.
// The painted picture has a red left half, a green upper right quarter and a lower right quarter
// that is white or left transparent, so that the background colour can show through.
QImage quarters(QSize size, bool transparent) {
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.fillRect(0, 0, size.width() / 2, size.height(), QColor(200, 40, 40));
    painter.fillRect(size.width() / 2, 0, size.width() / 2, size.height() / 2, QColor(20, 160, 60));
    if (!transparent)
        painter.fillRect(size.width() / 2, size.height() / 2, size.width(), size.height(), Qt::white);
    return picture;
}

class LogoSourceTest : public SandboxTest {};

// Every change of options after the first gives what a fresh conversion gives, and the file is
// not read again.
TEST_F(LogoSourceTest, KeepsTheDecodedPictureAndGivesWhatAFreshConversionGives) {
    for (const bool transparent : {false, true}) {
        const QImage picture = quarters({1200, 700}, transparent);
        const fs::path file = sandbox.work() / "picture.png";
        ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
        LogoSource source = LogoSource::read(QString::fromStdString(file.string()));
        // With the file gone, a conversion that went back to the disk could not get the picture
        // again.
        fs::remove(file);
        ConversionOptions options;
        // The options are captured by reference, so a call compares both conversions under
        // whatever options are set at that moment.
        const auto expectFresh = [&](const char* step) {
            EXPECT_EQ(encodeLogo(source.convert(options)), encodeLogo(convertImage(picture, options)))
                << step << (transparent ? ", transparent" : "");
        };
        expectFresh("first");
        options.background = qRgb(0, 0, 255);
        expectFresh("background");
        options.fit = Fit::Cover;
        options.gravity = Gravity::Left;
        expectFresh("cover");
        options.band = CycledBand{};
        options.dither = false;
        expectFresh("band");
        options.band->first = qRgb(255, 255, 0);
        options.speed = 3;
        expectFresh("band colour");
        // The background, the dithering and the speed keep their changed values, so this step is a
        // new combination and not a repeat of the first.
        options.band.reset();
        options.fit = Fit::Contain;
        expectFresh("back");
    }
}

// Read for one conversion, a PNG is scaled while it is decoded, to what scaling the decoded
// picture gives; other options afterwards scale it again.
TEST_F(LogoSourceTest, ReadForOneConversionGivesWhatAFreshConversionGivesForThoseAndOthers) {
    for (const bool transparent : {false, true}) {
        // The second format has 16 bits per channel, which takes the PNG reader through a
        // different sample depth.
        for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGBA64}) {
            SCOPED_TRACE(testing::Message()
                         << (transparent ? "transparent, " : "") << "format " << format);
            const QImage picture = quarters({1500, 900}, transparent).convertToFormat(format);
            const fs::path file = sandbox.work() / "picture.png";
            ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
            ConversionOptions options;
            options.fit = Fit::Cover;
            options.gravity = Gravity::Right;
            options.background = qRgb(0, 0, 255);
            LogoSource source = LogoSource::read(QString::fromStdString(file.string()), nullptr, options);
            const auto expectFresh = [&](const char* step) {
                EXPECT_EQ(encodeLogo(source.convert(options)), encodeLogo(convertImage(picture, options)))
                    << step;
            };
            expectFresh("as read");
            // From here the options differ from those the file was read for, so a picture scaled
            // for the first options must not be reused wrongly.
            options.background = qRgb(255, 255, 0);
            expectFresh("background");
            options.band = CycledBand{};
            expectFresh("band");
        }
    }
}

TEST_F(LogoSourceTest, ACancelledStepLeavesTheSourceReadyForTheNext) {
    const fs::path file = sandbox.work() / "picture.png";
    ASSERT_TRUE(quarters({3000, 2000}, false).save(QString::fromStdString(file.string())));
    // The flag is set before the call, so the outcome does not depend on timing.
    CancelFlag cancel{true};
    EXPECT_THROW(LogoSource::read(QString::fromStdString(file.string()), &cancel), ConversionCancelled);
    LogoSource source = LogoSource::read(QString::fromStdString(file.string()));
    EXPECT_EQ(source.decodedSize(), QSize(3000, 2000));
    EXPECT_THROW(source.convert({}, &cancel), ConversionCancelled);
    // The same source object goes on after its cancelled conversion; anything half done that it
    // had kept would show in the comparison below.
    cancel = false;
    EXPECT_EQ(encodeLogo(source.convert({}, &cancel)),
              encodeLogo(convertImage(quarters({3000, 2000}, false), {})));
}

}  // namespace
}  // namespace vantrel::logo
