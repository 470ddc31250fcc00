// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/scaling/BlockAveraging.h"

#include "vantrel/logo/colour/LinearLight.h"

#include "platform/base/Failure.h"

#include <algorithm>
#include <cmath>

namespace vantrel::logo {

namespace {

// Rounds up, so pixels left over at the right or bottom get a block of their own: 10 pixels with k
// = 4 make 3 blocks, the last 2 pixels wide.
QSize reducedSize(QSize source, int k) {
    return {(source.width() + k - 1) / k, (source.height() + k - 1) / k};
}

std::size_t blockSums(QSize reduced, BlockAverager::RowOrder order) {
    return std::size_t(reduced.width()) *
           std::size_t(order == BlockAverager::RowOrder::Interlaced ? reduced.height() : 1);
}

}  // namespace

// Matches what the constructor allocates, 8 bytes for each reduced pixel plus the sums, so the two
// must change together. The width is widened first to keep the product from overflowing an int.
std::int64_t BlockAverager::bytesHeld(QSize source, int k, RowOrder order) {
    const QSize reduced = reducedSize(source, k);
    return std::int64_t{reduced.width()} * reduced.height() * 8 +
           std::int64_t(blockSums(reduced, order) * sizeof(Light));
}

BlockAverager::BlockAverager(QSize source, int k, bool deep, bool opaque, RowOrder order)
    : source_(source),
      k_(k),
      deep_(deep),
      order_(order),
      reduced_(reducedSize(source, k), opaque ? QImage::Format_RGBX64 : QImage::Format_RGBA64) {
    // QImage reports a failed allocation as a null image rather than throwing.
    if (reduced_.isNull())
        throw platform::Failure(platform::FailureCode::OutOfMemory, {}, "reading the picture reduced");
    sums_.resize(blockSums(reduced_.size(), order));
}

void BlockAverager::add(const unsigned char* row, const PixelRow& place) {
    const int blockRow = place.y / k_;
    Light* sums = order_ == RowOrder::Interlaced
                      ? &sums_[std::size_t(blockRow) * std::size_t(reduced_.width())]
                      : sums_.data();
    if (deep_)
        addSamples(reinterpret_cast<const std::uint16_t*>(row), place, sums, linearOfWord().data(),
                   1.0f / 65535);
    else
        addSamples(row, place, sums, linearOfByte().data(), 1.0f / 255);
    // The second test closes a last block row that is short: with height 10 and k = 4, rows 3, 7
    // and 9 each end one. Interlaced sums wait for picture(), since a later pass may still add to
    // them.
    const bool blockRowEnds = (place.y + 1) % k_ == 0 || place.y + 1 == source_.height();
    if (order_ == RowOrder::TopToBottom && blockRowEnds) averageRow(blockRow, sums);
}

// Rows given top to bottom have been averaged by add() already, so every source row must have been
// given before this call. The image is moved out, which ends the averager's use.
QImage BlockAverager::picture() && {
    if (order_ == RowOrder::Interlaced)
        for (int blockRow = 0; blockRow < reduced_.height(); ++blockRow)
            averageRow(blockRow, &sums_[std::size_t(blockRow) * std::size_t(reduced_.width())]);
    return std::move(reduced_);
}

template <typename Sample>
void BlockAverager::addSamples(const Sample* row, const PixelRow& place, Light* sums, const float* light,
                               float alphaUnit) const {
    int block = place.first / k_, blockEnd = (block + 1) * k_;
    for (int i = 0, x = place.first; i < place.pixels; ++i, x += place.step) {
        // A loop rather than a single test, because an interlaced step can be wider than a block:
        // step 8 with k = 2 moves on four blocks a pixel.
        while (x >= blockEnd) {
            ++block;
            blockEnd += k_;
        }
        // The row holds just the pixels of its pass, packed together, so it is indexed by i and
        // not by x.
        const Sample* pixel = row + 4 * i;
        const float alpha = float(pixel[3]) * alphaUnit;
        Light& sum = sums[block];
        sum.red += light[pixel[0]] * alpha;
        sum.green += light[pixel[1]] * alpha;
        sum.blue += light[pixel[2]] * alpha;
        sum.alpha += alpha;
    }
}

void BlockAverager::averageRow(int blockRow, Light* sums) {
    const int rows = std::min(source_.height(), (blockRow + 1) * k_) - blockRow * k_;
    auto* out = reinterpret_cast<QRgba64*>(reduced_.scanLine(blockRow));
    for (int block = 0; block < reduced_.width(); ++block) {
        Light& sum = sums[block];
        const int columns = std::min(source_.width(), (block + 1) * k_) - block * k_;
        // Alpha is divided by the block's pixel count, colour by the block's summed alpha. One
        // opaque red pixel beside a transparent one gives full red at alpha 0.5.
        const float alpha = sum.alpha / float(rows * columns);
        // A wholly transparent block has no alpha to divide by and comes out as zero colour.
        const float weight = sum.alpha > 0 ? 1 / sum.alpha : 0;
        out[block] = QRgba64::fromRgba64(wordOfLinear(sum.red * weight), wordOfLinear(sum.green * weight),
                                         wordOfLinear(sum.blue * weight),
                                         std::uint16_t(std::lround(std::min(alpha, 1.0f) * 65535)));
        // Cleared because the next block row reuses the same sums when rows come top to bottom.
        sum = {};
    }
}

}  // namespace vantrel::logo
