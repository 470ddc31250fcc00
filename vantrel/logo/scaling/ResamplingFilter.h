// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vantrel/logo/colour/LinearLight.h"
#include "vantrel/logo/scaling/Resampling.h"

#include <QImage>

#include <vector>

// The separable filter that scales a picture in linear light, fed one source row at a time from
// the top: the rows come from a decoded picture or straight from a decoder.
namespace vantrel::logo {

// For each target pixel along one axis, the contiguous source pixels it draws on and their
// weights; the filter widens with the reduction so that it averages what it drops.
struct Taps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights;  // `maxCount` per target pixel
    int maxCount = 0;
};

// The source as the filter sees it: each pixel the average of a block of `across` x `down`
// source pixels (fewer at the right and bottom edges).
struct BoxReduction {
    int across = 1, down = 1;
    int width = 0, height = 0;
};

struct Filter {
    QSize source;
    BoxReduction box;
    Taps across, down;
};

Filter filterFor(QSize source, const Placement& at);

// A source row in light, each pixel flattened over the background in sRGB values first.
class LinearRows {
public:
    LinearRows(const QImage& picture, QRgb background);
    // Row y of the picture, which is in one of the formats that `readsAsIs` takes.
    const std::vector<Linear>& row(const QImage& picture, int y);

    static bool readsAsIs(QImage::Format format);

private:
    float background_[3];  // 16-bit sRGB values
    std::vector<Linear> row_;
};

// Target rows [firstTarget, endTarget) made from the source rows they draw on, given in order:
// each is reduced to the target width at once and added into the rows that draw on it, so no
// more than one row is held at the source's width. Allocates nothing after it is made, so that it
// can run on a thread of its own.
class BandResampler {
public:
    BandResampler(const Filter& filter, int firstTarget, int endTarget, std::vector<Linear>& result);

    // The source rows the band draws on: [firstSourceRow(), endSourceRow()).
    int firstSourceRow() const { return firstSourceRow_; }
    int endSourceRow() const { return endSourceRow_; }
    // Source row y, the one after the last given, in light.
    void add(const std::vector<Linear>& row, int y);

private:
    void addReduced(const std::vector<Linear>& reduced, int reducedRow);

    const Filter& filter_;
    int endTarget_;
    int firstSourceRow_, endSourceRow_;
    int drawing_;  // the first target row still drawing on the current reduced row
    std::vector<Linear> reduced_;
    std::vector<Linear> narrowed_;
    std::vector<Linear>& result_;
};

}  // namespace vantrel::logo
