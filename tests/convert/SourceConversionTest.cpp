// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramFixture.h"

#include "platform/base/Failure.h"
#include "vantrel/convert/SourceConversion.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using vantrel::convert::ConversionRequest;
using vantrel::convert::SourceConversion;
namespace logo = vantrel::logo;
namespace fs = std::filesystem;

namespace {

// Each test gets its own fixture object and so a SourceConversion that has read nothing yet. What
// one test made it keep cannot reach another.
class SourceConversionTest : public ProgramFixture {
protected:
    // The photo is twice as wide as high, so Contain and Cover have to treat it differently, and
    // the colour of the disc tells one photo from another.
    QString placePhoto(const char* name, QColor disc) const {
        QImage photo(1200, 600, QImage::Format_RGB32);
        QPainter painter(&photo);
        painter.fillRect(photo.rect(), QLinearGradient(0, 0, 1200, 600));
        painter.setBrush(disc);
        painter.drawEllipse(QPoint(600, 300), 200, 200);
        painter.end();
        QString path = QString::fromStdString((driveC() / name).string());
        EXPECT_TRUE(photo.save(path));
        return path;
    }

    static ConversionRequest request(const QString& path, logo::Fit fit, bool reread) {
        ConversionRequest made{path, {}, reread};
        made.options.fit = fit;
        return made;
    }

    static bool samePicture(const logo::LogoPicture& a, const logo::LogoPicture& b) {
        return a.pixels == b.pixels && a.palette == b.palette;
    }

    SourceConversion conversion;
    logo::CancelFlag notCancelled{false};
};

// Once read, the source serves every choice from memory, though its file is gone; naming it
// again reads it again.
TEST_F(SourceConversionTest, ThePictureIsReadOncePerSourceAndAgainWhenNamedAgain) {
    const QString photo = placePhoto("photo.png", Qt::red);
    const QString copy = placePhoto("copy.png", Qt::red);
    conversion.convert(request(photo, logo::Fit::Contain, true), notCancelled);
    // With the file gone, the next conversion can succeed only from what was kept in memory.
    fs::remove(photo.toStdString());
    const logo::LogoPicture covered =
        conversion.convert(request(photo, logo::Fit::Cover, false), notCancelled);
    // The copy shows the same drawing and is read afresh, so it tells what Cover should give
    // without the kept source taking part.
    EXPECT_TRUE(samePicture(
        covered, logo::LogoSource::read(copy).convert(request(copy, logo::Fit::Cover, false).options)));
    try {
        // Asking for a reread goes to the file even though the picture is still in memory, so the
        // missing file has to be reported.
        conversion.convert(request(photo, logo::Fit::Cover, true), notCancelled);
        ADD_FAILURE() << "read again";
    } catch (const platform::Failure& failure) {
        EXPECT_EQ(failure.code(), platform::FailureCode::FileNotFound);
    }
    // A new path is read even without asking for a reread. Serving the kept red picture for it
    // would make the two equal.
    const QString other = placePhoto("other.png", Qt::blue);
    EXPECT_FALSE(
        samePicture(conversion.convert(request(other, logo::Fit::Cover, false), notCancelled), covered));
}

TEST_F(SourceConversionTest, ACancelledReadLeavesNothingHalfKept) {
    const QString photo = placePhoto("photo.png", Qt::red);
    logo::CancelFlag cancelled{true};
    EXPECT_THROW(conversion.convert(request(photo, logo::Fit::Contain, true), cancelled),
                 logo::ConversionCancelled);
    // The same path without a reread: if the cancelled attempt had marked it as read, there would
    // be no whole picture to convert here.
    const logo::LogoPicture picture =
        conversion.convert(request(photo, logo::Fit::Contain, false), notCancelled);
    EXPECT_TRUE(samePicture(picture, logo::convertPicture(photo, {})));
}

}  // namespace
