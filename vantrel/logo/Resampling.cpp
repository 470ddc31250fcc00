// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/Resampling.h"

#include "platform/core/Failure.h"

#include <QRgba64>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>

namespace vantrel::logo {

namespace {

// The screen as Windows 95 shows it, in units where a stored pixel is 5 wide and 3 tall.
constexpr double pixelWidthUnits = 5;
constexpr double pixelHeightUnits = 3;

// Reduced decoding keeps at least this many decoded pixels for each stored one along each axis,
// so that the filter below, not the decoder's block averaging, shapes the result.
constexpr double decodedPixelsPerStoredPixel = 1.5;

constexpr int lanczosLobes = 3;
// A large reduction first averages whole blocks of source pixels, which is exact and cheap, and
// leaves the filter at least this many pixels for each stored one: its support, and so its cost,
// then stays small however large the picture.
constexpr double filteredPixelsPerStoredPixel = 2;
// Below about this many source pixels a band costs less than starting a thread for it.
constexpr std::int64_t pixelsPerBand = 250'000;
constexpr int maximumBands = 8;

// Where a crop of `shown` out of `whole` starts: at the start, the middle or the end.
double cropStart(double whole, double shown, int where) { return (whole - shown) * where / 2; }

int horizontalAnchor(Gravity gravity) {
    return gravity == Gravity::Left ? 0 : gravity == Gravity::Right ? 2 : 1;
}

int verticalAnchor(Gravity gravity) {
    return gravity == Gravity::Top ? 0 : gravity == Gravity::Bottom ? 2 : 1;
}

// ---- Filter -------------------------------------------------------------------------------

double lanczos(double x) {
    if (x == 0) return 1;
    if (std::abs(x) >= lanczosLobes) return 0;
    const double px = std::numbers::pi * x;
    return lanczosLobes * std::sin(px) * std::sin(px / lanczosLobes) / (px * px);
}

// For each target pixel along one axis, the contiguous source pixels it draws on and their
// weights; the filter widens with the reduction so that it averages what it drops.
struct Taps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights;  // `maxCount` per target pixel
    int maxCount = 0;
};

Taps tapsFor(int sourceLength, double sourceStart, double sourceSpan, int targetLength) {
    const double scale = sourceSpan / targetLength;
    const double widening = std::max(scale, 1.0);
    const double support = lanczosLobes * widening;
    Taps taps;
    taps.maxCount = static_cast<int>(std::ceil(2 * support)) + 2;
    taps.first.resize(std::size_t(targetLength));
    taps.count.resize(std::size_t(targetLength));
    taps.weights.assign(std::size_t(targetLength) * std::size_t(taps.maxCount), 0.0f);
    for (int i = 0; i < targetLength; ++i) {
        const double centre = sourceStart + (i + 0.5) * scale;
        const int low = static_cast<int>(std::floor(centre - support));
        const int high = static_cast<int>(std::ceil(centre + support));
        const int first = std::clamp(low, 0, sourceLength - 1);
        const int last = std::clamp(high, 0, sourceLength - 1);
        float* weights = &taps.weights[std::size_t(i) * std::size_t(taps.maxCount)];
        double total = 0;
        for (int j = low; j <= high; ++j) {
            const double weight = lanczos((j + 0.5 - centre) / widening);
            weights[std::clamp(j, 0, sourceLength - 1) - first] += static_cast<float>(weight);
            total += weight;
        }
        for (int k = 0; k <= last - first; ++k) weights[k] = static_cast<float>(weights[k] / total);
        taps.first[std::size_t(i)] = first;
        taps.count[std::size_t(i)] = last - first + 1;
    }
    return taps;
}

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

// ---- Source rows --------------------------------------------------------------------------

// A sample of `alpha` over the background's, in 16-bit sRGB values.
float linearOver(float sample, float alpha, float background) {
    const float value = sample * alpha + background * (1 - alpha);
    return linearOfWord()[std::size_t(std::lround(std::clamp(value, 0.0f, 65535.0f)))];
}

struct Background {
    float red, green, blue;  // 16-bit sRGB values
};

void toLinearRow(const QRgb* pixels, int width, bool opaque, const Background& background,
                 std::vector<Linear>& row) {
    const auto& table = linearOfByte();
    for (int x = 0; x < width; ++x) {
        const QRgb p = pixels[x];
        if (opaque || qAlpha(p) == 255) {
            row[std::size_t(x)] = {table[std::size_t(qRed(p))], table[std::size_t(qGreen(p))],
                                   table[std::size_t(qBlue(p))]};
            continue;
        }
        const float alpha = float(qAlpha(p)) / 255;
        row[std::size_t(x)] = {linearOver(float(qRed(p) * 257), alpha, background.red),
                               linearOver(float(qGreen(p) * 257), alpha, background.green),
                               linearOver(float(qBlue(p) * 257), alpha, background.blue)};
    }
}

void toLinearRow(const QRgba64* pixels, int width, bool opaque, const Background& background,
                 std::vector<Linear>& row) {
    const std::vector<float>& table = linearOfWord();
    for (int x = 0; x < width; ++x) {
        const QRgba64 p = pixels[x];
        if (opaque || p.isOpaque()) {
            row[std::size_t(x)] = {table[p.red()], table[p.green()], table[p.blue()]};
            continue;
        }
        const float alpha = float(p.alpha()) / 65535;
        row[std::size_t(x)] = {linearOver(p.red(), alpha, background.red),
                               linearOver(p.green(), alpha, background.green),
                               linearOver(p.blue(), alpha, background.blue)};
    }
}

// The formats read as they are; any other is converted to ARGB32 first.
bool readableAsIs(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_RGBX64 || format == QImage::Format_RGBA64;
}

struct Source {
    const QImage& image;
    Background background;
};

void toLinearRow(const Source& source, int y, std::vector<Linear>& row) {
    const QImage& image = source.image;
    const bool opaque = !image.hasAlphaChannel();
    if (image.depth() == 64)
        toLinearRow(reinterpret_cast<const QRgba64*>(image.constScanLine(y)), image.width(), opaque,
                    source.background, row);
    else
        toLinearRow(reinterpret_cast<const QRgb*>(image.constScanLine(y)), image.width(), opaque,
                    source.background, row);
}

void narrowInto(const std::vector<Linear>& row, const Taps& across, std::vector<Linear>& narrowed) {
    for (std::size_t x = 0; x < narrowed.size(); ++x)
        narrowed[x] = weightedSum(&row[std::size_t(across.first[x])],
                                  &across.weights[x * std::size_t(across.maxCount)], across.count[x]);
}

// ---- Block averaging ----------------------------------------------------------------------

// The source as the filter sees it: each pixel the average of a block of `across` x `down`
// source pixels (fewer at the right and bottom edges).
struct BoxReduction {
    int across = 1, down = 1;
    int width = 0, height = 0;
};

int boxFactor(double sourceSpan, int targetLength) {
    return std::max(1, static_cast<int>(sourceSpan / targetLength / filteredPixelsPerStoredPixel));
}

BoxReduction boxReductionFor(const QImage& source, const Placement& at) {
    BoxReduction box;
    box.across = boxFactor(at.sourceWidth, at.width);
    box.down = boxFactor(at.sourceHeight, at.height);
    box.width = (source.width() + box.across - 1) / box.across;
    box.height = (source.height() + box.down - 1) / box.down;
    return box;
}

// The buffers for one band of target rows: one source row, the same averaged in blocks, and
// that narrowed to the target width.
struct RowBuffers {
    std::vector<Linear> row;
    std::vector<Linear> reduced;
    std::vector<Linear> narrowed;
};

void addInto(Linear& sum, const Linear& p) {
    sum.red += p.red;
    sum.green += p.green;
    sum.blue += p.blue;
}

// Row y of the box-reduced source, into `buffers.reduced`.
void toReducedRow(const Source& source, const BoxReduction& box, int y, RowBuffers& buffers) {
    std::vector<Linear>& reduced = buffers.reduced;
    if (box.across == 1 && box.down == 1) {
        toLinearRow(source, y, reduced);
        return;
    }
    const QImage& image = source.image;
    std::fill(reduced.begin(), reduced.end(), Linear{});
    const int firstRow = y * box.down;
    const int endRow = std::min(firstRow + box.down, image.height());
    for (int sy = firstRow; sy < endRow; ++sy) {
        toLinearRow(source, sy, buffers.row);
        for (int x = 0; x < image.width(); ++x)
            addInto(reduced[std::size_t(x / box.across)], buffers.row[std::size_t(x)]);
    }
    for (int x = 0; x < box.width; ++x) {
        const int columns = std::min(box.across, image.width() - x * box.across);
        const float share = 1.0f / float(columns * (endRow - firstRow));
        Linear& p = reduced[std::size_t(x)];
        p = {p.red * share, p.green * share, p.blue * share};
    }
}

// ---- Bands --------------------------------------------------------------------------------

struct Filter {
    BoxReduction box;
    Taps across, down;
};

// Separable: each source row that target rows [firstTarget, endTarget) draw on is reduced to the
// target width and added at once into those rows, so no more than one row is held at the
// source's height. Allocates nothing, so that it can run on a thread of its own; it stops early
// when cancelled.
void resampleBand(const Source& source, const Filter& filter, int firstTarget, int endTarget,
                  RowBuffers& buffers, const CancelFlag* cancel, std::vector<Linear>& result) noexcept {
    const Taps& down = filter.down;
    const std::size_t width = buffers.narrowed.size();
    const auto last = [&](int t) { return down.first[std::size_t(t)] + down.count[std::size_t(t)] - 1; };
    int drawing = firstTarget;  // the first target row still drawing on source row y
    for (int y = down.first[std::size_t(firstTarget)]; y <= last(endTarget - 1); ++y) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return;
        while (last(drawing) < y) ++drawing;
        toReducedRow(source, filter.box, y, buffers);
        narrowInto(buffers.reduced, filter.across, buffers.narrowed);
        for (int t = drawing; t < endTarget && down.first[std::size_t(t)] <= y; ++t) {
            const float weight = down.weights[std::size_t(t) * std::size_t(down.maxCount) +
                                              std::size_t(y - down.first[std::size_t(t)])];
            Linear* out = &result[std::size_t(t) * width];
            for (std::size_t x = 0; x < width; ++x) {
                out[x].red += buffers.narrowed[x].red * weight;
                out[x].green += buffers.narrowed[x].green * weight;
                out[x].blue += buffers.narrowed[x].blue * weight;
            }
        }
    }
}

// Bands of target rows on threads of their own for a large source; a band re-reads only the
// few source rows that it shares with the next.
int resamplingBands(const QImage& source, int targetHeight) {
    const auto threads = static_cast<int>(std::thread::hardware_concurrency());
    const auto large = static_cast<int>(std::int64_t{source.width()} * source.height() / pixelsPerBand);
    return std::clamp(std::min(threads, large), 1, std::min(maximumBands, targetHeight));
}

std::vector<Linear> resampled(const Source& source, const Placement& at, const CancelFlag* cancel) {
    const QImage& image = source.image;
    Filter filter;
    filter.box = boxReductionFor(image, at);
    const BoxReduction& box = filter.box;
    filter.across = tapsFor(box.width, at.sourceLeft / box.across, at.sourceWidth / box.across, at.width);
    filter.down = tapsFor(box.height, at.sourceTop / box.down, at.sourceHeight / box.down, at.height);
    std::vector<Linear> result(std::size_t(at.width) * std::size_t(at.height));
    const int bands = resamplingBands(image, at.height);
    std::vector<RowBuffers> buffers(std::size_t(bands), {std::vector<Linear>(std::size_t(image.width())),
                                                         std::vector<Linear>(std::size_t(box.width)),
                                                         std::vector<Linear>(std::size_t(at.width))});
    const auto bandStart = [&](int band) { return at.height * band / bands; };
    {
        std::vector<std::jthread> helpers;
        for (int band = 1; band < bands; ++band)
            helpers.emplace_back([&, band] {
                resampleBand(source, filter, bandStart(band), bandStart(band + 1),
                             buffers[std::size_t(band)], cancel, result);
            });
        resampleBand(source, filter, 0, bandStart(1), buffers[0], cancel, result);
    }
    stopIfCancelled(cancel);
    return result;
}

}  // namespace

Placement place(QSize source, Fit fit, Gravity gravity, int frameHeight) {
    const double frameUnitsWide = logoWidth * pixelWidthUnits;
    const double frameUnitsHigh = frameHeight * pixelHeightUnits;
    const double w = source.width();
    const double h = source.height();
    if (fit == Fit::Stretch) return {0, 0, w, h, 0, 0, logoWidth, frameHeight};
    if (fit == Fit::Cover) {
        const double unitsPerSourcePixel = std::max(frameUnitsWide / w, frameUnitsHigh / h);
        const double shownWidth = frameUnitsWide / unitsPerSourcePixel;
        const double shownHeight = frameUnitsHigh / unitsPerSourcePixel;
        return {cropStart(w, shownWidth, horizontalAnchor(gravity)),
                cropStart(h, shownHeight, verticalAnchor(gravity)),
                shownWidth,
                shownHeight,
                0,
                0,
                logoWidth,
                frameHeight};
    }
    const double unitsPerSourcePixel = std::min(frameUnitsWide / w, frameUnitsHigh / h);
    const int width =
        std::clamp(static_cast<int>(std::lround(w * unitsPerSourcePixel / pixelWidthUnits)), 1, logoWidth);
    const int height = std::clamp(
        static_cast<int>(std::lround(h * unitsPerSourcePixel / pixelHeightUnits)), 1, frameHeight);
    return {0, 0, w, h, (logoWidth - width) / 2, (frameHeight - height) / 2, width, height};
}

double spareReduction(QSize source, Fit fit, int frameHeight) {
    const Placement at = place(source, fit, Gravity::Center, frameHeight);
    return std::min(at.sourceWidth / at.width, at.sourceHeight / at.height) / decodedPixelsPerStoredPixel;
}

ScaledPicture scaled(const QImage& picture, const Placement& at, QRgb background,
                     const CancelFlag* cancel) {
    const QImage image =
        readableAsIs(picture.format()) ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())  // Qt gives a null picture when it cannot allocate the converted one
        throw platform::Failure(platform::FailureCode::OutOfMemory, {}, "scaling the picture");
    const Source source{
        image,
        {float(qRed(background) * 257), float(qGreen(background) * 257), float(qBlue(background) * 257)}};
    return {at, resampled(source, at, cancel)};
}

}  // namespace vantrel::logo
