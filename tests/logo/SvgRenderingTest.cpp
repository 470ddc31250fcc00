// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/reading/PictureReading.h"

#include "ChildProcess.h"
#include "Sandbox.h"
#include "platform/base/Failure.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

namespace vantrel::logo {
namespace {

namespace fs = std::filesystem;

// Drawn at twice its own size, so that rsvg-convert can be asked for the same scale exactly.
const SpareReduction twiceItsSize = [](QSize) { return 2.0 / 3; };

// The reference picture: runs the rsvg-convert program on the drawing and loads the PNG it writes.
// That file goes beside the drawing under another name, styled.svg giving styled-rsvg.png. If the
// program fails, the expectation reports its error output and the image returned is null; an
// ASSERT cannot be used in a function that returns a value.
QImage drawnByRsvgConvert(const fs::path& drawing, QSize size) {
    const fs::path png = drawing.parent_path() / (drawing.stem().string() + "-rsvg.png");
    const ChildResult result =
        runChild({"rsvg-convert",
                  {"--width", std::to_string(size.width()), "--height", std::to_string(size.height()),
                   "--output", png.string(), drawing.string()}});
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    return QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_ARGB32);
}

// The worst single channel of any pixel, alpha included: (10, 20, 30) against (12, 20, 27) gives
// 3. The loops follow the size of the first image, so the second must be at least as large.
int largestDifference(const QImage& one, const QImage& other) {
    int largest = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) {
            const QRgb a = one.pixel(x, y), b = other.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
        }
    return largest;
}

// For the tests that need drawings on disk, where rsvg-convert can open them; those that read from
// bytes alone are plain tests without a sandbox.
class SvgRenderingTest : public SandboxTest {
protected:
    fs::path written(const std::string& text, const char* name) {
        fs::path file = sandbox.work() / name;
        writeFile(file, text);
        return file;
    }
};

// Styled by CSS, with a sun multiplied into the sea and a cloud blurred: SVG Tiny renderers draw
// a plain sun and a hard-edged cloud.
TEST_F(SvgRenderingTest, ADrawingIsDrawnAsRsvgConvertDrawsIt) {
    const fs::path file = written(
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="160" height="120">
             <style>#sea { fill: #2060c0 } .sun { fill: #ffcc00; mix-blend-mode: multiply }</style>
             <filter id="soft"><feGaussianBlur stdDeviation="6"/></filter>
             <rect id="sea" width="160" height="120"/>
             <circle class="sun" cx="55" cy="60" r="35"/>
             <rect x="95" y="30" width="50" height="60" fill="#ffffff" filter="url(#soft)"/>
           </svg>)svg",
        "styled.svg");
    const QImage picture = readPicture(file.string(), twiceItsSize).convertToFormat(QImage::Format_ARGB32);
    // A spare reduction of 2/3 gives 160 x 120 drawn as 320 x 240. This is asserted first because
    // rsvg-convert is asked for the picture's size below and would follow a wrong one.
    ASSERT_EQ(picture.size(), QSize(320, 240));
    // One level of difference per channel is left for rounding.
    EXPECT_LE(largestDifference(picture, drawnByRsvgConvert(file, picture.size())), 1);
}

// Each reference names a red picture beside the drawing, where librsvg reading the drawing's
// file would load it; read from its bytes, the blue drawing stays blue.
TEST_F(SvgRenderingTest, NothingOutsideTheDrawingIsRead) {
    const fs::path folder = sandbox.work();
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString((folder / "red.png").string())));
    writeFile(folder / "red.css", "rect { fill: #ff0000 }");
    writeFile(
        folder / "part.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg"><rect id="r" width="100" height="100" fill="#ff0000"/></svg>)");
    const std::string at = folder.string() + "/";
    // The image, use and include references come after this rectangle and would cover it. The
    // imported style sheet works otherwise: a CSS rule outranks the fill attribute, so it would
    // turn this same rectangle red.
    const std::string background = R"(<rect width="100" height="100" fill="#0000ff"/>)";
    const struct {
        const char* name;
        std::string content;
    } references[] = {
        {"path.svg", background + R"(<image href=")" + at + R"(red.png" width="100" height="100"/>)"},
        {"url.svg",
         background + R"(<image href="file://)" + at + R"(red.png" width="100" height="100"/>)"},
        {"use.svg", background + R"(<use href="file://)" + at + R"(part.svg#r"/>)"},
        {"import.svg", "<style>@import url(file://" + at + "red.css);</style>" + background},
        {"include.svg", background + R"(<xi:include href=")" + at + R"(part.svg" parse="xml"/>)"},
    };
    for (const auto& [name, content] : references) {
        SCOPED_TRACE(name);
        // The xi prefix is declared on the root of each drawing, since include.svg is not
        // well-formed XML with namespaces without it.
        const fs::path file =
            written(R"(<svg xmlns="http://www.w3.org/2000/svg" )"
                    R"(xmlns:xi="http://www.w3.org/2001/XInclude" width="100" height="100">)" +
                        content + "</svg>",
                    name);
        // The control for the check below: read as a file, the drawing does turn red. Without it,
        // a mistyped reference that loads nothing would also leave the drawing blue and the test
        // would prove nothing.
        ASSERT_EQ(drawnByRsvgConvert(file, {100, 100}).pixel(50, 50), qRgb(255, 0, 0));
        const QImage picture = readPicture(file.string(), twiceItsSize);
        EXPECT_EQ(picture.pixel(picture.width() / 2, picture.height() / 2), qRgb(0, 0, 255));
    }
}

// Reads the bytes and hands back the Failure thrown, so that a test can look at both its code and
// its description. Any other exception passes through and fails the test.
platform::Failure failureReading(const QByteArray& bytes, const ReadingLimits& limits = {}) {
    try {
        readPicture(bytes, "drawing.svg", twiceItsSize, nullptr, limits);
    } catch (const platform::Failure& failure) {
        return failure;
    }
    // Reached only when nothing was thrown. The test is marked as failed here, and the failure
    // returned merely satisfies the return type.
    ADD_FAILURE() << "the drawing was read";
    return platform::Failure(platform::FailureCode::InternalError, {});
}

TEST(SvgRendering, ADrawingLibrsvgCannotReadIsRefusedWithItsWords) {
    const struct {
        const char* drawing;
        const char* words;
    } damaged[] = {
        {R"(<svg xmlns="http://www.w3.org/2000/svg"><rect)", "Premature end of data in tag svg"},
        {R"(<?xml version="1.0"?><html><svg xmlns="http://www.w3.org/2000/svg"/></html>)",
         "does not have <svg> root"},
    };
    for (const auto& [drawing, words] : damaged) {
        const platform::Failure failure = failureReading(drawing);
        EXPECT_EQ(failure.code(), platform::FailureCode::PathFileAccess);
        // The sentence around the brackets is the reader's own, while the words looked for next
        // come from the XML and SVG libraries, so a library that phrases its errors differently
        // would fail only the second check.
        EXPECT_NE(failure.description().find("the SVG drawing is damaged ("), std::string::npos)
            << failure.description();
        EXPECT_NE(failure.description().find(words), std::string::npos) << failure.description();
    }
}

TEST(SvgRendering, ADrawingBeyondTheReadingBudgetIsRefusedWithItsSize) {
    ReadingLimits limits;
    // 1 MiB is 1,048,576 bytes. At four bytes a pixel the drawing's own 320 x 240 would take
    // 307,200 and fit, but the 640 x 480 it is drawn at takes 1,228,800. The message therefore has
    // to name the size drawn, not the size in the file.
    limits.budgetBytes = std::int64_t{1} << 20;
    const platform::Failure failure = failureReading(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="320" height="240"><rect width="9" height="9"/></svg>)",
        limits);
    EXPECT_NE(failure.description().find("640 x 480 pixels, more than can be read within 1 MiB"),
              std::string::npos)
        << failure.description();
}

}  // namespace
}  // namespace vantrel::logo
