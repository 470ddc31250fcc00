// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vantrel/logo/Cancellation.h"
#include "vantrel/logo/colour/LinearLight.h"
#include "vantrel/logo/bitmap/LogoEncoding.h"

#include <QImage>
#include <QRgb>
#include <QSize>

#include <memory>
#include <vector>

// Placing a picture in the 4:3 screen that Windows 95 shows, where each of the 320 x 400 stored
// pixels is 5:3 wider than tall, and scaling it there in linear light.
namespace vantrel::logo {

enum class Fit {
    Contain,  // the whole picture, the rest of the screen in the background colour
    Cover,    // the screen filled, the picture cropped
    Stretch,  // the screen filled, proportions ignored
};

// The part of a covering picture that is kept.
enum class Gravity { Center, Top, Bottom, Left, Right };

struct Placement {
    double sourceLeft, sourceTop, sourceWidth, sourceHeight;  // in source pixels
    int left, top, width, height;                             // in stored pixels
};

// In the frame of 320 x `frameHeight` stored pixels.
Placement place(QSize source, Fit fit, Gravity gravity, int frameHeight);

// By how much a decoder may shrink the source for this fit and still leave the filter enough
// pixels to shape the result.
double spareReduction(QSize source, Fit fit, int frameHeight);

// The placed part of the picture at its stored size, row by row, each pixel flattened over the
// background in sRGB values (as browsers show transparency) before it is scaled.
struct ScaledPicture {
    Placement at;
    std::vector<Linear> pixels;  // at.width x at.height
};

// Large sources are scaled in bands of rows on up to eight threads, all joined before it returns;
// the flag is checked between source rows (ConversionCancelled). A picture that cannot be held
// in a readable format is a platform::Failure (out of memory).
ScaledPicture scaled(const QImage& source, const Placement& at, QRgb background,
                     const CancelFlag* cancel = nullptr);

// The same for a picture whose rows come in one by one from the top, as a decoder fills them, so
// that the scaling is done by the time the decoding is: the rows are scaled on a thread of its
// own as they come. The picture is in one of the formats that scaling reads as they are: 32-bit
// RGB or ARGB, 64-bit RGBX or RGBA. The scaling keeps a copy of the QImage that shares its pixels,
// so the caller fills them through a pointer taken before (QImage::bits()), never through
// scanLine(), which would then copy them away; a row, once told, stays as it is.
class RowByRowScaling {
public:
    // For `picture`, of which no row need hold its pixels yet.
    RowByRowScaling(const QImage& picture, const Placement& at, QRgb background);
    ~RowByRowScaling();
    RowByRowScaling(const RowByRowScaling&) = delete;
    RowByRowScaling& operator=(const RowByRowScaling&) = delete;

    // Row y of the picture is now filled; rows come in order from the first.
    void add(int y);
    // Once every row has come in.
    ScaledPicture result() &&;

private:
    struct Work;  // the filter and what it adds into, which stay where they are made
    std::unique_ptr<Work> work_;
};

}  // namespace vantrel::logo
