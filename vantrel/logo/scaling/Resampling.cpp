// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/scaling/Resampling.h"

#include "vantrel/logo/scaling/ResamplingFilter.h"

#include "platform/base/Failure.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace vantrel::logo {

namespace {

// The screen as Windows 95 shows it, in units where a stored pixel is 5 wide and 3 tall.
constexpr double pixelWidthUnits = 5;
constexpr double pixelHeightUnits = 3;

// Reduced decoding keeps at least this many decoded pixels for each stored one along each axis,
// so that the filter, not the decoder's block averaging, shapes the result.
constexpr double decodedPixelsPerStoredPixel = 1.5;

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

// A band re-reads only the few source rows that it shares with the next; it stops early when
// cancelled.
void resampleBand(const QImage& source, QRgb background, BandResampler& band,
                  const CancelFlag* cancel) noexcept {
    LinearRows rows(source, background);
    for (int y = band.firstSourceRow(); y < band.endSourceRow(); ++y) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return;
        band.add(rows.row(source, y), y);
    }
}

// Bands of target rows on threads of their own for a large source.
int resamplingBands(const QImage& source, int targetHeight) {
    const auto threads = static_cast<int>(std::thread::hardware_concurrency());
    const auto large = static_cast<int>(std::int64_t{source.width()} * source.height() / pixelsPerBand);
    return std::clamp(std::min(threads, large), 1, std::min(maximumBands, targetHeight));
}

std::vector<Linear> resampled(const QImage& source, QRgb background, const Placement& at,
                              const CancelFlag* cancel) {
    const Filter filter = filterFor(source.size(), at);
    std::vector<Linear> result(std::size_t(at.width) * std::size_t(at.height));
    const int bands = resamplingBands(source, at.height);
    const auto bandStart = [&](int band) { return at.height * band / bands; };
    std::vector<BandResampler> resamplers;
    resamplers.reserve(std::size_t(bands));
    for (int band = 0; band < bands; ++band)
        resamplers.emplace_back(filter, bandStart(band), bandStart(band + 1), result);
    {
        std::vector<std::jthread> helpers;
        for (int band = 1; band < bands; ++band)
            helpers.emplace_back(
                [&, band] { resampleBand(source, background, resamplers[std::size_t(band)], cancel); });
        resampleBand(source, background, resamplers[0], cancel);
    }
    stopIfCancelled(cancel);
    return result;
}

QImage readable(const QImage& picture) {
    QImage image =
        LinearRows::readsAsIs(picture.format()) ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())  // Qt gives a null picture when it cannot allocate the converted one
        throw platform::Failure(platform::FailureCode::OutOfMemory, {}, "scaling the picture");
    return image;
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
    return {at, resampled(readable(picture), background, at, cancel)};
}

// ---- RowByRowScaling ----------------------------------------------------------------------

// The rows are scaled on a thread of their own as they are filled, so that the decoder only
// fills them. It is told of them a few at a time, and told when no more will come.
struct RowByRowScaling::Work {
    static constexpr int finishing = 1 << 30;  // beside the count of rows filled
    static constexpr int toldAtOnce = 16;

    Work(const QImage& source, const Placement& placed, QRgb background)
        : at(placed),
          picture(source),
          filter(filterFor(source.size(), at)),
          rows(source, background),
          result(std::size_t(at.width) * std::size_t(at.height)),
          band(filter, 0, at.height, result),
          scaling([this] { scaleRowsAsFilled(); }) {}
    ~Work() { finish(); }
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;

    void filled(int y) {
        filledRows.store(y + 1, std::memory_order_release);
        if ((y + 1) % toldAtOnce == 0) filledRows.notify_one();
    }

    // Scales the rows filled so far, then stops.
    void finish() {
        if (!scaling.joinable()) return;
        filledRows.fetch_or(finishing, std::memory_order_release);
        filledRows.notify_one();
        scaling.join();
    }

    void scaleRowsAsFilled() noexcept {
        for (int y = band.firstSourceRow(); y < band.endSourceRow(); ++y) {
            for (int told = filledRows.load(std::memory_order_acquire); (told & ~finishing) <= y;
                 told = filledRows.load(std::memory_order_acquire)) {
                if (told & finishing) return;
                filledRows.wait(told, std::memory_order_acquire);
            }
            band.add(rows.row(picture, y), y);
        }
    }

    Placement at;
    const QImage picture;  // shares the pixels that the caller fills
    Filter filter;
    LinearRows rows;
    std::vector<Linear> result;
    BandResampler band;
    std::atomic<int> filledRows{0};
    std::thread scaling;  // last: started once all the above exist
};

RowByRowScaling::RowByRowScaling(const QImage& picture, const Placement& at, QRgb background)
    : work_(std::make_unique<Work>(picture, at, background)) {}

RowByRowScaling::~RowByRowScaling() = default;

void RowByRowScaling::add(int y) { work_->filled(y); }

ScaledPicture RowByRowScaling::result() && {
    work_->finish();
    return {work_->at, std::move(work_->result)};
}

}  // namespace vantrel::logo
