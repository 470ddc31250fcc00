// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

// A picture reduced as its rows are read: each block of k x k pixels averaged in linear light,
// each colour weighted by its pixels' alpha so that a transparent pixel's colour does not bleed
// into its neighbours'.
namespace vantrel::logo {

// Where the pixels of one row read stand in the picture: on row y, from x = first every step
// pixels. An interlaced file's passes give every eighth, fourth or second pixel of a row.
struct PixelRow {
    int y;
    int first;
    int step;
    int pixels;
};

struct Light {
    float red = 0, green = 0, blue = 0, alpha = 0;
};

// RGBA pixels of 8 bits a sample, or of 16 in the machine's order, in; the reduced picture out in
// RGBA64 (RGBX64 when opaque) sRGB values with straight alpha. Rows read in order need only one
// row of block sums; rows of interlaced passes, which come back to every block, need all of them.
class BlockAverager {
public:
    enum class RowOrder { TopToBottom, Interlaced };

    // Beside the rows being read: the reduced picture and the block sums.
    static std::int64_t bytesHeld(QSize source, int k, RowOrder order);

    BlockAverager(QSize source, int k, bool deep, bool opaque, RowOrder order);

    void add(const unsigned char* row, const PixelRow& place);
    QImage picture() &&;

private:
    template <typename Sample>
    void addSamples(const Sample* row, const PixelRow& place, Light* sums, const float* light,
                    float alphaUnit) const;
    void averageRow(int blockRow, Light* sums);

    QSize source_;
    int k_;
    bool deep_;
    RowOrder order_;
    QImage reduced_;
    std::vector<Light> sums_;
};

}  // namespace vantrel::logo
