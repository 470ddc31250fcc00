// SPDX-License-Identifier: GPL-3.0-or-later
// A 5120 x 2880 wallpaper as a PNG, made here: its image data inflated alone by ISA-L (what no
// decoder can beat), the picture decoded whole, and the logo made from it as mklogo makes it.
// Usage: build/bench/png_bench [--benchmark_filter=...]
#include "vantrel/logo/LogoConversion.h"
#include "vantrel/logo/LogoSource.h"
#include "vantrel/logo/reading/PngDecoding.h"

#include "platform/base/ByteOrder.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <benchmark/benchmark.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <stdexcept>
#include <vector>

namespace {

namespace logo = vantrel::logo;

constexpr int width = 5120, height = 2880;

// Soft gradients and waves under a little noise, as drawn wallpapers are: libpng's adaptive
// filtering then picks Paeth and Sub for most rows, as it did for the wallpapers that ship. Those
// with an alpha channel are opaque all the same.
QImage wallpaper(bool alpha) {
    QImage picture(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    std::mt19937 random(1997);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double wave = std::sin(x * 0.0021 + std::sin(y * 0.0033) * 2.5);
            const int noise = int(random() % 5) - 2;
            const auto level = [&](double base) { return std::clamp(int(base) + noise, 0, 255); };
            line[x] = qRgba(level(90 + 80 * wave + y * 0.02), level(60 + x * 0.025),
                            level(160 - 60 * wave), 255);
        }
    }
    return picture;
}

QByteArray pngOf(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture)) throw std::runtime_error("the PNG could not be written");
    return bytes;
}

const QByteArray& wallpaperPng(bool alpha) {
    static const QByteArray opaque = pngOf(wallpaper(false)), translucent = pngOf(wallpaper(true));
    return alpha ? translucent : opaque;
}

// The zlib stream of the image data chunks, put together.
std::vector<std::uint8_t> imageData(const QByteArray& png) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(png.constData());
    const std::span<const std::uint8_t> file(bytes, std::size_t(png.size()));
    std::vector<std::uint8_t> data;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = platform::be32(file, at);
        if (std::memcmp(bytes + at + 4, "IDAT", 4) == 0)
            data.insert(data.end(), bytes + at + 8, bytes + at + 8 + length);
        at += 12 + std::size_t(length);
    }
    return data;
}

void BM_InflateImageDataAlone(benchmark::State& state) {
    const bool alpha = state.range(0) != 0;
    std::vector<std::uint8_t> data = imageData(wallpaperPng(alpha));
    std::vector<std::uint8_t> out((std::size_t(width) * (alpha ? 4 : 3) + 1) * height);
    const auto state_ = std::make_unique<inflate_state>();
    for (auto _ : state) {
        isal_inflate_init(state_.get());
        state_->crc_flag = ISAL_ZLIB;
        state_->next_in = data.data();
        state_->avail_in = std::uint32_t(data.size());
        state_->next_out = out.data();
        state_->avail_out = std::uint32_t(out.size());
        if (isal_inflate(state_.get()) != ISAL_DECOMP_OK || state_->avail_out != 0)
            throw std::runtime_error("the image data does not inflate");
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_InflateImageDataAlone)
    ->ArgName("alpha")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_DecodeWhole(benchmark::State& state) {
    const QByteArray& png = wallpaperPng(state.range(0) != 0);
    for (auto _ : state) {
        std::optional<QImage> picture = logo::decodedTruecolourPng(png, logo::readingBudgetBytes);
        if (!picture) throw std::runtime_error("the fast path left the PNG to Qt");
        benchmark::DoNotOptimize(picture->constBits());
    }
}
BENCHMARK(BM_DecodeWhole)->ArgName("alpha")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Read, scaled while it is decoded, and given its palette: mklogo's work but for its start-up
// and its writing.
void BM_LogoFromPng(benchmark::State& state) {
    const QByteArray& png = wallpaperPng(state.range(0) != 0);
    const logo::ConversionOptions options;
    for (auto _ : state) {
        logo::LogoSource source =
            logo::LogoSource::fromBytes(png, QStringLiteral("wallpaper.png"), nullptr, options);
        benchmark::DoNotOptimize(source.convert(options).pixels.data());
    }
}
BENCHMARK(BM_LogoFromPng)->ArgName("alpha")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
