// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/LogoConversion.h"

#include "Sandbox.h"
#include "platform/base/Failure.h"

#include <QBuffer>
#include <QColor>
#include <QImageReader>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

namespace vantrel::logo {
namespace {

namespace fs = std::filesystem;

// Checks how pictures become logos of 320 by 400 pixels with 256 palette entries, and how the
// names of colours and fits are parsed. Test pictures are painted in memory, then either given to
// convertImage directly or saved in the sandbox's work folder for convertPicture, which takes a
// path. The results are looked at through toImage, as the bytes of encodeLogo, or as a file read
// back by Qt. The random pictures use fixed seeds, so a failure repeats from run to run.
QString hostName(const fs::path& file) { return QString::fromStdString(file.string()); }

// Lets Qt's own reader judge what writeLogoFile wrote. A file that it cannot read comes back as a
// null image, which the caller's check of the size catches.
QImage writtenAndReadBack(const LogoPicture& picture, const fs::path& file) {
    writeLogoFile(picture, file.string());
    EXPECT_EQ(fs::file_size(file), logoLength);
    return QImage(hostName(file));
}

// A photograph-like picture: a gradient, a disc and some noise.
QImage samplePicture(int width, int height, QImage::Format format) {
    // Painted with an alpha channel, as the disc is half transparent, and brought to the wanted
    // format at the very end.
    QImage picture(width, height, QImage::Format_ARGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(20, 60, 160));
    sky.setColorAt(1, QColor(250, 200, 120));
    painter.fillRect(picture.rect(), sky);
    painter.setBrush(QColor(200, 30, 40, 160));
    painter.drawEllipse(QPointF(width / 2.0, height / 2.0), width / 4.0, height / 4.0);
    // The painter has to let go of the picture before setPixel writes to it directly.
    painter.end();
    std::mt19937 random(7);
    // One speck for each 50 pixels: 640 x 360 gives 4608, fewer where two fall on the same spot.
    for (int i = 0; i < width * height / 50; ++i)
        picture.setPixel(int(random() % unsigned(width)), int(random() % unsigned(height)),
                         qRgb(255, 255, 255));
    return picture.convertToFormat(format);
}

class ConversionTest : public SandboxTest {
protected:
    // The format is passed explicitly instead of being left to the suffix. The check on save()
    // shows a missing image plugin here, rather than as a puzzling failure of the conversion.
    fs::path saved(const QImage& image, const char* name, const char* format) {
        fs::path file = sandbox.work() / name;
        EXPECT_TRUE(image.save(hostName(file), format)) << name;
        return file;
    }
    // `name` serves just to label failures; out.sys is overwritten by each call.
    void expectReadBackAsLogo(const LogoPicture& picture, const char* name) {
        const QImage back = writtenAndReadBack(picture, sandbox.work() / "out.sys");
        EXPECT_EQ(back.size(), QSize(logoWidth, logoHeight)) << name;
        EXPECT_EQ(back.format(), QImage::Format_Indexed8) << name;
        EXPECT_EQ(back.colorCount(), 256) << name;
    }
};

TEST_F(ConversionTest, EveryReadableKindBecomesA320By400IndexedLogo) {
    struct Case {
        const char* name;
        const char* format;
        QImage::Format pixels;
    };
    // The pixel formats run from 1 bit per pixel to 16 bits per channel, so narrow and wide
    // sources both have to be brought to 8-bit entries.
    const Case cases[] = {
        {"photo.png", "PNG", QImage::Format_ARGB32}, {"photo.jpg", "JPEG", QImage::Format_RGB32},
        {"mono.bmp", "BMP", QImage::Format_Mono},    {"grey.bmp", "BMP", QImage::Format_Grayscale8},
        {"deep.bmp", "BMP", QImage::Format_RGB32},   {"photo.webp", "WEBP", QImage::Format_RGB32},
        {"photo.tif", "TIFF", QImage::Format_RGB32}, {"wide16.png", "PNG", QImage::Format_RGBA64},
    };
    for (const Case& c : cases) {
        const QImage source = samplePicture(640, 360, c.pixels);
        const fs::path file = saved(c.pixels == QImage::Format_Mono
                                        ? source.convertToFormat(QImage::Format_Mono, Qt::MonoOnly)
                                        : source,
                                    c.name, c.format);
        // The empty braces stand for default options.
        expectReadBackAsLogo(convertPicture(hostName(file), {}), c.name);
    }
    // Qt writes no GIF: this one was made by ImageMagick.
    expectReadBackAsLogo(
        convertPicture(QStringLiteral(VANTREL_SOURCE_DIR "/tests/logo/data/sample.gif"), {}),
        "sample.gif");
}

// The disc's extent through its centre, in the units of the 4:3 screen (5 wide, 3 tall per pixel).
struct ShownExtent {
    double width;
    double height;
};

// Finds the box around the dark pixels and scales it to screen units. With no dark pixel the
// starting values remain and give -1600 by -1200, a ratio of 1.33 that the caller's tolerance
// rejects.
ShownExtent shownDisc(const QImage& logo) {
    // Halfway between black and white, so the blended pixels of the disc's edge fall evenly to
    // both sides.
    const auto dark = [&](int x, int y) { return qGray(logo.pixel(x, y)) < 128; };
    int left = logo.width(), right = -1, top = logo.height(), bottom = -1;
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x)
            if (dark(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // 320 x 5 by 400 x 3 is 1600 by 1200, which is 4:3. A disc of radius 250 in an 800 x 600
    // picture becomes about 200 pixels wide and 333 tall, and both come to about 1000 units.
    return {(right - left + 1) * 5.0, (bottom - top + 1) * 3.0};
}

QImage discOn(int width, int height, int radius) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen would draw an outline and make the disc larger than its radius.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(width / 2.0, height / 2.0), radius, radius);
    return picture;
}

TEST_F(ConversionTest, ACircleStaysRoundOnTheScreenWhateverTheSourceShape) {
    struct Case {
        int width, height, radius;
        Fit fit;
    };
    // The disc has to stay whole after cropping: Cover keeps the middle 1440 columns of the 1920 x
    // 1080 picture, and the disc is 800 wide.
    const Case cases[] = {{800, 600, 250, Fit::Contain},
                          {1920, 1080, 400, Fit::Contain},
                          {1920, 1080, 400, Fit::Cover},
                          {600, 900, 250, Fit::Contain},
                          {300, 200, 80, Fit::Contain}};
    for (const Case& c : cases) {
        ConversionOptions options;
        options.fit = c.fit;
        // White like the picture's own ground, so that the bands left by Contain are not counted
        // as part of the disc.
        options.background = qRgb(255, 255, 255);
        const ShownExtent disc =
            shownDisc(toImage(convertImage(discOn(c.width, c.height, c.radius), options)));
        // The 4% leave room for edges rounded to whole pixels, which are 5 units wide but 3 tall.
        EXPECT_NEAR(disc.width / disc.height, 1.0, 0.04) << c.width << "x" << c.height;
    }
}

TEST_F(ConversionTest, FitsPlaceThePictureAsNamed) {
    // A 16:9 picture entirely red: contained it leaves bands of background above and below,
    // covered or stretched it fills the screen.
    QImage red(1600, 900, QImage::Format_RGB32);
    red.fill(Qt::red);
    // Counts the red rows in the middle column, and checks on the way that the top row shows the
    // background for Contain alone.
    const auto redRows = [&](Fit fit) {
        ConversionOptions options;
        options.fit = fit;
        options.background = qRgb(0, 0, 255);
        const QImage logo = toImage(convertImage(red, options));
        int rows = 0;
        // The comparison adds 1 for a red row and 0 for another.
        for (int y = 0; y < logo.height(); ++y) rows += qRed(logo.pixel(160, y)) > 200;
        EXPECT_EQ(qBlue(logo.pixel(160, 0)) > 200, fit == Fit::Contain);
        return rows;
    };
    // 400 x (4/3) / (16/9) = 300 rows of picture, which leaves 50 rows of background above and 50
    // below.
    EXPECT_NEAR(redRows(Fit::Contain), 400 * (4.0 / 3) / (16.0 / 9), 2);
    EXPECT_EQ(redRows(Fit::Cover), 400);
    EXPECT_EQ(redRows(Fit::Stretch), 400);
}

TEST_F(ConversionTest, ABandCyclesInItsOwnEntriesAndThePictureKeepsBelowThem) {
    // The ends of the range are here on purpose: 1 leaves the picture a single entry, and 255
    // leaves the band a single one.
    for (const int startingEntry : {1, 128, 236, 255}) {
        ConversionOptions options;
        options.band = CycledBand{std::uint8_t(startingEntry), qRgb(0, 0, 0), qRgb(40, 170, 255)};
        const LogoPicture logo = convertImage(samplePicture(1024, 768, QImage::Format_RGB32), options);
        std::set<int> bandEntries;
        for (int y = 0; y < logoHeight; ++y)
            for (int x = 0; x < logoWidth; ++x) {
                const int entry = logo.pixels[std::size_t(y * logoWidth + x)];
                // The band takes the lowest bandHeight rows. Above it no pixel may use an entry
                // from startingEntry up, or that part of the picture would change colour with the
                // cycle.
                if (y < logoHeight - bandHeight)
                    ASSERT_LT(entry, startingEntry) << x << "," << y;
                else
                    bandEntries.insert(entry);
            }
        // From 236 there are 256 - 236 = 20 entries. As many different values, the smallest being
        // 236 and none above 255, means that the band uses its whole range without a gap.
        EXPECT_EQ(bandEntries.size(), std::size_t(256 - startingEntry)) << startingEntry;
        EXPECT_EQ(*bandEntries.begin(), startingEntry);
        const std::vector<std::uint8_t> bytes = encodeLogo(logo);
        // The file has to carry the starting entry too, with the byte at startingEntryZeroOffset
        // left at 0.
        EXPECT_EQ(bytes[startingEntryOffset], startingEntry);
        EXPECT_EQ(bytes[startingEntryZeroOffset], 0);
    }
}

TEST_F(ConversionTest, TheBandsGradientHasNoSeamWhereTheCycleWrapsRound) {
    ConversionOptions options;
    options.band = CycledBand{200, qRgb(0, 0, 0), qRgb(0, 0, 255)};
    const LogoPicture logo = convertImage(samplePicture(320, 240, QImage::Format_RGB32), options);
    int largestStep = 0;
    // Compares neighbours round the whole cycle of 56 entries, 255 being followed by 200 again.
    for (int k = 200; k <= 255; ++k) {
        const int next = k == 255 ? 200 : k + 1;
        largestStep = std::max(largestStep, std::abs(logo.palette[std::size_t(k)].blue -
                                                     logo.palette[std::size_t(next)].blue));
    }
    // A plain ramp from black to blue would jump by 255 at the wrap. Up and back down in 28 steps
    // each is about 9 a step, so 40 leaves room for an uneven curve.
    EXPECT_LE(largestStep, 40);
    EXPECT_EQ(logo.palette[200], (Rgb{0, 0, 0}));
    // Entry 228 is halfway round, 200 + 56 / 2, where the gradient reaches its second colour
    // before it turns back.
    EXPECT_GE(logo.palette[228].blue, 250);
}

// Noise in both palette and pixels: resampling, dithering or a newly chosen palette would be sure
// to show. The casts keep the low 8 bits of each random number.
LogoPicture randomLogo(std::uint8_t startingEntry) {
    std::mt19937 random(11);
    LogoPicture logo;
    for (Rgb& colour : logo.palette)
        colour = {std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random())};
    for (std::uint8_t& pixel : logo.pixels) pixel = std::uint8_t(random());
    logo.startingEntry = startingEntry;
    return logo;
}

TEST_F(ConversionTest, AValidLogoConvertsToTheSameBytes) {
    const LogoPicture original = randomLogo(236);
    const fs::path source = sandbox.work() / "logo.sys";
    writeLogoFile(original, source.string());
    // Options that would matter to an ordinary picture must have no effect on a file that already
    // is a logo.
    ConversionOptions options;
    options.fit = Fit::Cover;
    options.dither = false;
    const LogoPicture converted = convertPicture(hostName(source), options);
    // Comparing the encoded files covers the header and the starting entry as well as palette and
    // pixels.
    EXPECT_EQ(encodeLogo(converted), encodeLogo(original));
}

TEST_F(ConversionTest, A320By400IndexedPngKeepsItsPixelsAndPaletteOrder) {
    const LogoPicture original = randomLogo(0);
    const fs::path source = saved(toImage(original), "logo.png", "PNG");
    const LogoPicture converted = convertPicture(hostName(source), {});
    // Pixels are compared as entry numbers, not as colours, so a palette in another order fails
    // even if the picture looks the same.
    EXPECT_EQ(converted.pixels, original.pixels);
    EXPECT_EQ(converted.palette, original.palette);
}

// Resolution fields of 0, as other tools write them, stay as they are.
TEST_F(ConversionTest, AValidLogoIsKeptByteForByte) {
    const fs::path source = sandbox.work() / "logo.sys";
    writeLogoFile(randomLogo(200), source.string());
    std::string bytes = readFile(source);
    // The two 4-byte resolution fields of a BMP start at byte 38, after the 14-byte file header
    // and 24 bytes of the info header. Eight bytes are replaced by eight, so everything behind
    // them stays in place.
    bytes.replace(38, 8, 8, '\0');
    writeFile(source, bytes);
    const LogoPicture converted = convertPicture(hostName(source), {});
    const std::vector<std::uint8_t> encoded = encodeLogo(converted);
    // The zeros have to travel through LogoPicture and out again; an encoder that filled in its
    // own resolution would fail here.
    EXPECT_EQ(std::string(encoded.begin(), encoded.end()), bytes);
    // The starting entry is taken over from the file, not reset by the default options.
    EXPECT_EQ(converted.startingEntry, 200);
}

// Only a picture without transparency is kept as it is: transparent parts show the background.
TEST_F(ConversionTest, ATransparentLogoShapedPictureIsFlattenedOverTheBackground) {
    QImage indexed(logoWidth, logoHeight, QImage::Format_Indexed8);
    // Size and format are those of a logo, so the transparent entry 0 is what keeps this picture
    // from being taken as it is.
    indexed.setColorTable({qRgba(0, 0, 0, 0), qRgb(0, 255, 0)});
    indexed.fill(0);
    for (int y = 0; y < logoHeight; ++y) indexed.setPixel(0, y, 1);
    const fs::path source = saved(indexed, "clear.png", "PNG");
    ConversionOptions options;
    options.background = qRgb(255, 0, 0);
    const QImage logo = toImage(convertPicture(hostName(source), options));
    // This pixel was transparent black. Dropping the alpha would give black; flattening gives the
    // red background.
    EXPECT_EQ(logo.pixel(160, 200), qRgb(255, 0, 0));
}

TEST_F(ConversionTest, ALargeJpegDecodesReducedAndStillFillsTheScreen) {
    const fs::path source = saved(samplePicture(6000, 4000, QImage::Format_RGB32), "big.jpg", "JPEG");
    ConversionOptions options;
    // Stretch puts the source's corners at the logo's corners, where the two checks look.
    options.fit = Fit::Stretch;
    const QImage logo = toImage(convertPicture(hostName(source), options));
    // The source's top-left corner is dark blue, its bottom-right light orange.
    EXPECT_LT(qRed(logo.pixel(2, 2)), 80);
    // Red runs from 20 to 250 along the gradient, so limits of 80 and 200 leave room for scaling,
    // the white specks and JPEG loss.
    EXPECT_GT(qRed(logo.pixel(317, 397)), 200);
}

// Expects a Failure with this code that names the path just as it was given. Returning normally is
// reported too, and an exception of another type passes through to the test framework.
void expectFailure(const QString& path, platform::FailureCode code) {
    try {
        convertPicture(path, {});
        ADD_FAILURE() << path.toStdString() << " was converted";
    } catch (const platform::Failure& failure) {
        EXPECT_EQ(failure.code(), code) << failure.what();
        EXPECT_EQ(failure.path(), path.toStdString());
    }
}

// A BMP header claiming 100000 x 100000 pixels of 24 bits, with no pixels behind it.
std::string hugeBmpHeader() {
    std::string bytes = "BM";
    const auto u32 = [&](std::uint32_t v) {
        // Lowest byte first, the byte order of BMP fields.
        for (int i = 0; i < 4; ++i) bytes.push_back(char((v >> (8 * i)) & 0xff));
    };
    const auto u16 = [&](std::uint16_t v) {
        bytes.push_back(char(v & 0xff));
        bytes.push_back(char(v >> 8));
    };
    // The stated file size, 118 bytes, is the true one, so the claimed dimensions are what is
    // wrong with the file: at 3 bytes a pixel they would need 30 GB.
    u32(54 + 64);
    u32(0);
    // The pixels start right after the headers: 14 bytes of file header and 40 of info header.
    u32(54);
    u32(40);
    u32(100000);
    u32(100000);
    u16(1);
    u16(24);
    // The six remaining fields of the info header, 24 bytes, which bring it to its 40.
    for (int i = 0; i < 6; ++i) u32(0);
    bytes.append(64, '\0');
    return bytes;
}

TEST_F(ConversionTest, UnreadableInputsFailWithTheirNumberAndPath) {
    expectFailure(hostName(sandbox.work() / "missing.png"), platform::FailureCode::FileNotFound);
    writeFile(sandbox.work() / "empty.png", "");
    expectFailure(hostName(sandbox.work() / "empty.png"), platform::FailureCode::PathFileAccess);
    // The suffix promises a PNG but the content is of no known format, which gives InvalidPicture;
    // the damaged pictures below are recognised and give PathFileAccess.
    writeFile(sandbox.work() / "text.png", "not a picture at all");
    expectFailure(hostName(sandbox.work() / "text.png"), platform::FailureCode::InvalidPicture);
    const std::string png =
        readFile(saved(samplePicture(200, 100, QImage::Format_RGB32), "whole.png", "PNG"));
    // Half of the file keeps the PNG header and its dimensions, so the failure comes while the
    // pixels are decoded.
    writeFile(sandbox.work() / "cut.png", png.substr(0, png.size() / 2));
    expectFailure(hostName(sandbox.work() / "cut.png"), platform::FailureCode::PathFileAccess);
    writeFile(sandbox.work() / "huge.bmp", hugeBmpHeader());
    expectFailure(hostName(sandbox.work() / "huge.bmp"), platform::FailureCode::PathFileAccess);
    // A folder exists, so it is reported as an access failure and not as a missing file.
    fs::create_directory(sandbox.work() / "folder.png");
    expectFailure(hostName(sandbox.work() / "folder.png"), platform::FailureCode::PathFileAccess);
}

// A side of 32767 pixels converts; a longer one, however few pixels the picture holds, is
// refused before its rows are resampled (3 x 16646141 once needed 85 GB to stretch).
TEST_F(ConversionTest, ASideLongerThan32767PixelsIsRefusedForEveryFit) {
    struct Case {
        int width;
        int height;
        bool converts;
    };
    // The limit is on the side, not on the area: 40000 x 1 is refused though it holds fewer pixels
    // than 3 x 32767. One bit per pixel keeps even the tallest file near 67 MB.
    for (const Case c :
         {Case{3, 32767, true}, Case{32767, 3, true}, Case{3, 16'646'141, false}, Case{40000, 1, false}}) {
        QImage picture(c.width, c.height, QImage::Format_Mono);
        picture.fill(1);
        const fs::path file = sandbox.work() / "long-side.bmp";
        // Stops the test if saving fails, as the loop would otherwise convert the file of the row
        // before.
        ASSERT_TRUE(picture.save(hostName(file), "BMP"));
        for (const Fit fit : {Fit::Contain, Fit::Cover, Fit::Stretch}) {
            SCOPED_TRACE(testing::Message()
                         << c.width << " x " << c.height << ", " << nameOf(fit).toStdString());
            ConversionOptions options;
            options.fit = fit;
            if (c.converts) {
                EXPECT_EQ(convertPicture(hostName(file), options).pixels.size(), logoPixelCount);
                continue;
            }
            try {
                convertPicture(hostName(file), options);
                ADD_FAILURE() << "was converted";
            } catch (const platform::Failure& failure) {
                EXPECT_EQ(failure.code(), platform::FailureCode::PathFileAccess);
                // Damaged files and folders share this failure code, so the text is what shows
                // that the limit on the side was the reason.
                EXPECT_NE(failure.description().find("larger than 32767 pixels on a side"),
                          std::string::npos)
                    << failure.description();
            }
        }
    }
}

// The window's fields and mklogo's options take colours through this one parser.
TEST(ColourNames, AreCssNamesInEitherCaseOrHashAndThreeOrSixHexDigits) {
    // With three digits each one is doubled: #f80 is ff, 88, 00.
    const std::pair<const char16_t*, QRgb> colours[] = {
        {u"navy", qRgb(0, 0, 128)},          {u"RebeccaPurple", qRgb(0x66, 0x33, 0x99)},
        {u"GREY", qRgb(128, 128, 128)},      {u"lightgoldenrodyellow", qRgb(0xfa, 0xfa, 0xd2)},
        {u"#0F0", qRgb(0, 255, 0)},          {u"#f80", qRgb(0xff, 0x88, 0x00)},
        {u"#28aaFF", qRgb(0x28, 0xaa, 0xff)}};
    for (const auto& [text, colour] : colours)
        EXPECT_EQ(colourNamed(QStringView(text)), colour) << QString::fromUtf16(text).toStdString();
    for (const char16_t* bad :
         {u"transparent", u"currentcolor", u"", u"#", u"#28AAF", u"#28AAFF0", u"#28AAFF80", u"#GGAAFF",
          u"#+1AAFF", u"#+FF", u"#-FF", u"28AAFF", u"0x28AAFF", u"navy ", u" navy", u"light blue",
          u"bluish", u"\uff4eavy", u"aliceblue0"})
        EXPECT_FALSE(colourNamed(QStringView(bad))) << QString::fromUtf16(bad).toStdString();
    // Colours are written with six capital digits, a form that the parser reads back.
    EXPECT_EQ(nameOf(qRgb(0x28, 0xaa, 0xff)), QStringLiteral("#28AAFF"));
    EXPECT_EQ(fitNamed(u"cover"), Fit::Cover);
    // Unlike colour names, the names of fits must be in lower case.
    EXPECT_FALSE(fitNamed(u"Cover"));
}

// Qt knows SVG's names, which are CSS's but for rebeccapurple, with transparent besides.
TEST(ColourNames, EveryNameQtKnowsAsAColourIsThatColour) {
    for (const QString& name : QColor::colorNames()) {
        // Left out because colourNamed refuses it, as the test above checks.
        if (name == u"transparent") continue;
        // Qt's own table is the reference here, so a mistyped value in the parser's list shows up
        // by name.
        EXPECT_EQ(colourNamed(name), QColor::fromString(name).rgb()) << name.toStdString();
    }
}

}  // namespace
}  // namespace vantrel::logo
