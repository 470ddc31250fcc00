// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/scaling/ResamplingFilter.h"

#include <QRgba64>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantrel::logo {

namespace {

constexpr int lanczosLobes = 3;
// Beyond this enlargement Lanczos's rings grow as wide as the source's pixels and show as halos
// around every edge; a filter without negative lobes never leaves the range of its pixels.
constexpr double largestLanczosEnlargement = 3;
// A large reduction first averages whole blocks of source pixels, which is exact and cheap, and
// leaves the filter at least this many pixels for each stored one: its support, and so its cost,
// then stays small however large the picture.
constexpr double filteredPixelsPerStoredPixel = 2;

// ---- Filter -------------------------------------------------------------------------------

double lanczos(double x) {
    // The formula below would be 0 / 0 here; 1 is its limit.
    if (x == 0) return 1;
    if (std::abs(x) >= lanczosLobes) return 0;
    const double px = std::numbers::pi * x;
    // sinc(x) times sinc(x / 3), with the two divisions gathered into one.
    return lanczosLobes * std::sin(px) * std::sin(px / lanczosLobes) / (px * px);
}

// Linear interpolation between the nearest two pixels.
double triangle(double x) { return std::max(0.0, 1 - std::abs(x)); }

struct Kernel {
    double (*weight)(double);
    double radius;  // in source pixels before widening
};

// `scale` is source pixels per target pixel, so an enlargement is below 1. Enlarging 4 times gives
// 0.25 x 3 = 0.75 and takes the triangle; enlarging twice gives 1.5 and keeps Lanczos.
Kernel kernelFor(double scale) {
    if (scale * largestLanczosEnlargement < 1) return {triangle, 1};
    return {lanczos, lanczosLobes};
}

// Works out the taps of one axis. Lengths and positions are in pixels of the box-reduced source,
// and the span may be only part of it when the picture is cropped.
Taps tapsFor(int sourceLength, double sourceStart, double sourceSpan, int targetLength) {
    const double scale = sourceSpan / targetLength;
    // When reducing, the kernel is stretched by the scale so that no source pixel is skipped: at
    // scale 2 Lanczos reaches 6 pixels to each side. When enlarging it keeps its own radius.
    const double widening = std::max(scale, 1.0);
    const Kernel kernel = kernelFor(scale);
    const double support = kernel.radius * widening;
    Taps taps;
    // The most pixels that rounding outwards at both ends can take in: a support of 3 allows for
    // 8. Each target pixel's weights start at a multiple of this.
    taps.maxCount = static_cast<int>(std::ceil(2 * support)) + 2;
    taps.first.resize(std::size_t(targetLength));
    taps.count.resize(std::size_t(targetLength));
    taps.weights.assign(std::size_t(targetLength) * std::size_t(taps.maxCount), 0.0f);
    for (int i = 0; i < targetLength; ++i) {
        // Pixel j spans j to j + 1 with its centre at j + 0.5. At scale 2 from 0, target pixel 0
        // is centred at 1, between source pixels 0 and 1.
        const double centre = sourceStart + (i + 0.5) * scale;
        const int low = static_cast<int>(std::floor(centre - support));
        const int high = static_cast<int>(std::ceil(centre + support));
        const int first = std::clamp(low, 0, sourceLength - 1);
        const int last = std::clamp(high, 0, sourceLength - 1);
        float* weights = &taps.weights[std::size_t(i) * std::size_t(taps.maxCount)];
        double total = 0;
        // Runs over the unclamped range, so weight that falls outside the source is added to the
        // nearest edge pixel, as if the edge pixels went on. With low = -2, the weights of -2 and
        // -1 join that of pixel 0.
        for (int j = low; j <= high; ++j) {
            const double weight = kernel.weight((j + 0.5 - centre) / widening);
            weights[std::clamp(j, 0, sourceLength - 1) - first] += static_cast<float>(weight);
            total += weight;
        }
        // Makes the weights add up to 1, so that an even area keeps its brightness. The total
        // includes what was folded onto the edges.
        for (int k = 0; k <= last - first; ++k) weights[k] = static_cast<float>(weights[k] / total);
        taps.first[std::size_t(i)] = first;
        taps.count[std::size_t(i)] = last - first + 1;
    }
    return taps;
}

// Rounds down so the filter keeps its two pixels: 3200 onto 320 is 10 to 1 and gives blocks of 5,
// while 1000 onto 320 gives 1.56 and so no block averaging. An enlargement comes to 0 and is
// raised to 1.
int boxFactor(double sourceSpan, int targetLength) {
    return std::max(1, static_cast<int>(sourceSpan / targetLength / filteredPixelsPerStoredPixel));
}

// The sum is not clamped: Lanczos has negative weights, so a result can fall a little below or
// above the range of its pixels.
Linear weightedSum(const Linear* pixels, const float* weights, int count) {
    Linear sum;
    for (int k = 0; k < count; ++k) {
        const Linear& p = pixels[k];
        sum.red += p.red * weights[k];
        sum.green += p.green * weights[k];
        sum.blue += p.blue * weights[k];
    }
    return sum;
}

void narrowInto(const std::vector<Linear>& row, const Taps& across, std::vector<Linear>& narrowed) {
    for (std::size_t x = 0; x < narrowed.size(); ++x)
        narrowed[x] = weightedSum(&row[std::size_t(across.first[x])],
                                  &across.weights[x * std::size_t(across.maxCount)], across.count[x]);
}

void addInto(Linear& sum, const Linear& p) {
    sum.red += p.red;
    sum.green += p.green;
    sum.blue += p.blue;
}

// ---- Source rows --------------------------------------------------------------------------

// A sample of `alpha` over the background's, in 16-bit sRGB values.
float linearOver(float sample, float alpha, float background) {
    // Mixes before going to light, and expects straight alpha. Clamping and rounding give a valid
    // index into the table of 16-bit values.
    const float value = sample * alpha + background * (1 - alpha);
    return linearOfWord()[std::size_t(std::lround(std::clamp(value, 0.0f, 65535.0f)))];
}

void toLinearRow(const QRgb* pixels, bool opaque, const float (&background)[3], std::vector<Linear>& row) {
    const auto& table = linearOfByte();
    for (std::size_t x = 0; x < row.size(); ++x) {
        const QRgb p = pixels[x];
        // `opaque` comes first because the alpha byte of a format without alpha says nothing about
        // the pixel.
        if (opaque || qAlpha(p) == 255) {
            row[x] = {table[std::size_t(qRed(p))], table[std::size_t(qGreen(p))],
                      table[std::size_t(qBlue(p))]};
            continue;
        }
        const float alpha = float(qAlpha(p)) / 255;
        // Times 257 stretches 8 bits to 16 exactly, 255 becoming 65535, to match the background's
        // scale.
        row[x] = {linearOver(float(qRed(p) * 257), alpha, background[0]),
                  linearOver(float(qGreen(p) * 257), alpha, background[1]),
                  linearOver(float(qBlue(p) * 257), alpha, background[2])};
    }
}

void toLinearRow(const QRgba64* pixels, bool opaque, const float (&background)[3],
                 std::vector<Linear>& row) {
    const std::vector<float>& table = linearOfWord();
    for (std::size_t x = 0; x < row.size(); ++x) {
        const QRgba64 p = pixels[x];
        if (opaque || p.isOpaque()) {
            row[x] = {table[p.red()], table[p.green()], table[p.blue()]};
            continue;
        }
        const float alpha = float(p.alpha()) / 65535;
        row[x] = {linearOver(p.red(), alpha, background[0]), linearOver(p.green(), alpha, background[1]),
                  linearOver(p.blue(), alpha, background[2])};
    }
}

}  // namespace

// Chooses the blocks first, then works out the taps on the reduced picture. A source 6400 wide
// placed whole on 320 gets blocks of 10, so the filter sees 640 pixels and two for each target
// pixel.
Filter filterFor(QSize source, const Placement& at) {
    Filter filter;
    filter.source = source;
    BoxReduction& box = filter.box;
    box.across = boxFactor(at.sourceWidth, at.width);
    box.down = boxFactor(at.sourceHeight, at.height);
    box.width = (source.width() + box.across - 1) / box.across;
    box.height = (source.height() + box.down - 1) / box.down;
    // The placement is in source pixels, so its start and span are divided by the block size to
    // land on the reduced grid.
    filter.across = tapsFor(box.width, at.sourceLeft / box.across, at.sourceWidth / box.across, at.width);
    filter.down = tapsFor(box.height, at.sourceTop / box.down, at.sourceHeight / box.down, at.height);
    return filter;
}

// ---- LinearRows ---------------------------------------------------------------------------

LinearRows::LinearRows(const QImage& picture, QRgb background)
    : background_{float(qRed(background) * 257), float(qGreen(background) * 257),
                  float(qBlue(background) * 257)},
      row_(std::size_t(picture.width())) {}

// Returns the one buffer that each call overwrites, so a row must be used before the next is asked
// for. The picture must be as wide as the one given to the constructor.
const std::vector<Linear>& LinearRows::row(const QImage& picture, int y) {
    const bool opaque = !picture.hasAlphaChannel();
    if (picture.depth() == 64)
        toLinearRow(reinterpret_cast<const QRgba64*>(picture.constScanLine(y)), opaque, background_, row_);
    else
        toLinearRow(reinterpret_cast<const QRgb*>(picture.constScanLine(y)), opaque, background_, row_);
    return row_;
}

// These are the layouts that row() can tell apart by depth alone, none with premultiplied alpha.
bool LinearRows::readsAsIs(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_RGBX64 || format == QImage::Format_RGBA64;
}

// ---- BandResampler ------------------------------------------------------------------------

BandResampler::BandResampler(const Filter& filter, int firstTarget, int endTarget,
                             std::vector<Linear>& result)
    : filter_(filter),
      endTarget_(endTarget),
      drawing_(firstTarget),
      reduced_(std::size_t(filter.box.width)),
      narrowed_(filter.across.first.size()),
      result_(result) {
    // Turns the band's target rows into source rows. If they draw on reduced rows 4 to 9 in blocks
    // of 5, the band needs source rows 20 to 49. Starting on a block boundary matters, since add()
    // clears its sums there.
    const Taps& down = filter.down;
    const int lastReduced =
        down.first[std::size_t(endTarget - 1)] + down.count[std::size_t(endTarget - 1)] - 1;
    firstSourceRow_ = down.first[std::size_t(firstTarget)] * filter.box.down;
    endSourceRow_ = std::min((lastReduced + 1) * filter.box.down, filter.source.height());
}

// Gathers source rows into one row of blocks and passes it on once its last row is in. Without
// block averaging the row goes straight through, uncopied.
void BandResampler::add(const std::vector<Linear>& row, int y) {
    const BoxReduction& box = filter_.box;
    if (box.across == 1 && box.down == 1) {
        addReduced(row, y);
        return;
    }
    const int reducedRow = y / box.down;
    if (y % box.down == 0) std::fill(reduced_.begin(), reduced_.end(), Linear{});
    const int width = filter_.source.width();
    for (int block = 0, x = 0; block < box.width; ++block) {  // no division a pixel
        Linear& sum = reduced_[std::size_t(block)];
        for (const int end = std::min(x + box.across, width); x < end; ++x)
            addInto(sum, row[std::size_t(x)]);
    }
    // The last block row may be short: with height 12 and blocks of 5 it holds rows 10 and 11 and
    // ends at 12.
    const int endRow = std::min((reducedRow + 1) * box.down, filter_.source.height());
    if (y + 1 < endRow) return;
    const int rows = endRow - reducedRow * box.down;
    for (int x = 0; x < box.width; ++x) {
        // Edge blocks are divided by the pixels they really hold, or they would come out too dark.
        const int columns = std::min(box.across, width - x * box.across);
        const float share = 1.0f / float(columns * rows);
        Linear& p = reduced_[std::size_t(x)];
        p = {p.red * share, p.green * share, p.blue * share};
    }
    addReduced(reduced_, reducedRow);
}

// Narrows the reduced row once, then adds it, weighted, to each target row of the band that draws
// on it. Target rows build up over several calls, so the result must start at zero.
void BandResampler::addReduced(const std::vector<Linear>& reduced, int reducedRow) {
    const Taps& down = filter_.down;
    // The last reduced row that target row t draws on. It never falls as t grows, so `drawing_`
    // only moves forward and finished target rows are not looked at again.
    const auto last = [&](int t) { return down.first[std::size_t(t)] + down.count[std::size_t(t)] - 1; };
    while (last(drawing_) < reducedRow) ++drawing_;
    narrowInto(reduced, filter_.across, narrowed_);
    const std::size_t width = narrowed_.size();
    // First rows never fall either, so the loop can stop at the first target row that starts
    // further down. Staying below `endTarget_` keeps bands on different threads out of each
    // other's rows.
    for (int t = drawing_; t < endTarget_ && down.first[std::size_t(t)] <= reducedRow; ++t) {
        const float weight = down.weights[std::size_t(t) * std::size_t(down.maxCount) +
                                          std::size_t(reducedRow - down.first[std::size_t(t)])];
        Linear* out = &result_[std::size_t(t) * width];
        for (std::size_t x = 0; x < width; ++x) {
            out[x].red += narrowed_[x].red * weight;
            out[x].green += narrowed_[x].green * weight;
            out[x].blue += narrowed_[x].blue * weight;
        }
    }
}

}  // namespace vantrel::logo
