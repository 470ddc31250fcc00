// SPDX-License-Identifier: GPL-3.0-or-later
// A file of any content through the picture reader, then through both stretches that show what
// it read: the test viewer's (to its picture's size) and the main window's preview (the image
// control's paint).
#include "FuzzSupport.h"

#include "platform/base/Failure.h"
#include "platform/forms/Controls.h"
#include "vantrel/animation/ShownPicture.h"
#include "vantrel/logo/reading/PictureReading.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstddef>
#include <cstdint>

namespace {

// The viewer's Image1 and the main window's preview `open`, in pixels.
const QSize kViewerSize(536, 400);

// A file of a few bytes may claim a picture that takes the whole reading budget, and its
// conversions hold copies: within the program's 1 GiB that passes libFuzzer's 2 GiB limit on its
// memory. A quarter of it reads every such picture down the same paths.
constexpr vantrel::logo::ReadingLimits kLimits{vantrel::logo::readingBudgetBytes / 4,
                                               vantrel::logo::readingBudgetBytes / 16};

void showInPreview(const QImage& picture) {
    static QWidget* const area = new QWidget;
    static platform::Image* const preview = new platform::Image(area, {120, 0, 4575, 3495});
    preview->setPicture(QPixmap::fromImage(picture));
    QImage canvas(preview->size(), QImage::Format_RGB32);
    preview->render(&canvas);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::ensureApplication();
    const std::filesystem::path file = fuzzing::sandbox() / "picture";
    fuzzing::writeFile(file, {data, size});
    QImage picture;
    try {
        picture = vantrel::logo::readPicture(
            file.string(), [](QSize) { return 1.0; }, nullptr, kLimits);
    } catch (const platform::Failure&) {
        return 0;
    }
    const QImage shown = vantrel::animation::shownAt(picture, kViewerSize);
    if (shown.size() != kViewerSize) __builtin_trap();
    showInPreview(picture);
    return 0;
}
