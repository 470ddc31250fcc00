// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/palette/Palette.h"

#include "platform/base/Failure.h"

#include <libimagequant.h>
#ifdef _OPENMP
#include <omp.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <memory>
#include <numbers>
#include <string>
#include <thread>

namespace vantrel::logo {

namespace {

using platform::Failure;
using platform::FailureCode;

struct LiqDeleter {
    void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
    void operator()(liq_image* image) const { liq_image_destroy(image); }
    void operator()(liq_result* result) const { liq_result_destroy(result); }
};
template <typename T>
using LiqPointer = std::unique_ptr<T, LiqDeleter>;

[[noreturn]] void failWith(liq_error error) {
    if (error == LIQ_OUT_OF_MEMORY) throw Failure(FailureCode::OutOfMemory, {}, "making the palette");
    throw Failure(FailureCode::InternalError, {},
                  "libimagequant failed with error " + std::to_string(int(error)));
}

void check(liq_error error) {
    if (error != LIQ_OK) failWith(error);
}

template <typename T>
LiqPointer<T> owned(T* made) {
    if (!made) failWith(LIQ_OUT_OF_MEMORY);
    return LiqPointer<T>(made);
}

struct Frame {
    const std::vector<std::uint8_t>& rgba;
    int height;
};

// libimagequant 2 keeps its dither map up to speed 7 (worth 1.4 dB on photographs) only where
// OpenMP offers it more than one thread as the speed is set, so two are offered then. It then
// quantises on one: on 128000 pixels a second thread saved nothing, and on two cores its waiting
// at every barrier made the time vary from 60 to 170 ms (see bench/mklogo).
LiqPointer<liq_attr> attributesFor(const PaletteChoice& choice) {
    auto attr = owned(liq_attr_create());
    check(liq_set_max_colors(attr.get(), choice.colours));
#ifdef _OPENMP
    omp_set_num_threads(2);
#endif
    check(liq_set_speed(attr.get(), choice.speed));
#ifdef _OPENMP
    omp_set_num_threads(1);
#endif
    return attr;
}

void quantise(const Frame& frame, const PaletteChoice& choice, LogoPicture& picture,
              const CancelFlag* cancel) {
    const auto attr = attributesFor(choice);
    // libimagequant keeps the pixels and does not change them.
    auto* pixels = const_cast<std::uint8_t*>(frame.rgba.data());
    const auto image = owned(liq_image_create_rgba(attr.get(), pixels, logoWidth, frame.height, 0));
    liq_result* made = nullptr;
    check(liq_image_quantize(image.get(), attr.get(), &made));
    const auto result = owned(made);
    stopIfCancelled(cancel);
    check(liq_set_dithering_level(result.get(), choice.dither ? 1.0f : 0.0f));
    check(liq_write_remapped_image(result.get(), image.get(), picture.pixels.data(),
                                   std::size_t(logoWidth) * std::size_t(frame.height)));
    const liq_palette* palette = liq_get_palette(result.get());
    for (unsigned i = 0; i < palette->count; ++i)
        picture.palette[i] = {palette->entries[i].r, palette->entries[i].g, palette->entries[i].b};
}

// On a thread of its own, so that the number of libimagequant's OpenMP threads is set for that
// thread alone.
void quantiseOnOwnThread(const Frame& frame, const PaletteChoice& choice, LogoPicture& picture,
                         const CancelFlag* cancel) {
    std::exception_ptr failure;
    std::jthread([&] {
        try {
            quantise(frame, choice, picture, cancel);
        } catch (...) {
            failure = std::current_exception();
        }
    }).join();
    if (failure) std::rethrow_exception(failure);
}

// A single entry holds the frame's average, taken in linear light.
void averageInto(const std::vector<std::uint8_t>& rgba, LogoPicture& picture) {
    const auto& table = linearOfByte();
    double sums[3] = {0, 0, 0};
    const std::size_t count = rgba.size() / 4;
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t c = 0; c < 3; ++c) sums[c] += table[rgba[i * 4 + c]];
    const auto mean = [&](std::size_t c) { return static_cast<float>(sums[c] / double(count)); };
    picture.palette[0] = rgbOf(Linear{mean(0), mean(1), mean(2)});
}

}  // namespace

std::vector<std::uint8_t> framePixels(const ScaledPicture& picture, QRgb background, int frameHeight) {
    const Placement& at = picture.at;
    const Rgb backgroundBytes = rgbOf(background);
    const std::array<std::uint8_t, 4> backgroundPixel{backgroundBytes.red, backgroundBytes.green,
                                                      backgroundBytes.blue, 255};
    std::vector<std::uint8_t> rgba(std::size_t(logoWidth) * std::size_t(frameHeight) * 4);
    for (auto pixel = rgba.begin(); pixel != rgba.end(); pixel += 4)
        std::copy(backgroundPixel.begin(), backgroundPixel.end(), pixel);
    const int left = std::max(at.left, 0);
    const int right = std::min(at.left + at.width, logoWidth);
    const int top = std::max(at.top, 0);
    const int bottom = std::min(at.top + at.height, frameHeight);
    if (left >= right) return rgba;
    for (int y = top; y < bottom; ++y)
        rgbaOfRow(&picture.pixels[std::size_t((y - at.top) * at.width + (left - at.left))],
                  std::size_t(right - left), &rgba[(std::size_t(y) * logoWidth + std::size_t(left)) * 4]);
    return rgba;
}

void quantiseInto(const std::vector<std::uint8_t>& frame, int frameHeight, const PaletteChoice& choice,
                  LogoPicture& picture, const CancelFlag* cancel) {
    stopIfCancelled(cancel);
    if (choice.colours == 1)
        averageInto(frame, picture);
    else
        quantiseOnOwnThread({frame, frameHeight}, choice, picture, cancel);
}

// Column x shows entry S + x * (256 - S) / 320, so every entry of the run appears; the colours go
// from the first to the second and back along a cosine, so the run has no seam.
void paintBand(const CycledBand& band, LogoPicture& picture) {
    const int first = band.startingEntry;
    const int entries = 256 - first;
    const Linear from = linearOf(band.first);
    const Linear to = linearOf(band.second);
    for (int k = 0; k < entries; ++k) {
        const float lift = static_cast<float>((1 - std::cos(2 * std::numbers::pi * k / entries)) / 2);
        picture.palette[std::size_t(first + k)] = rgbOf(Linear{from.red + (to.red - from.red) * lift,
                                                               from.green + (to.green - from.green) * lift,
                                                               from.blue + (to.blue - from.blue) * lift});
    }
    for (int y = logoHeight - bandHeight; y < logoHeight; ++y)
        for (int x = 0; x < logoWidth; ++x)
            picture.pixels[std::size_t(y * logoWidth + x)] =
                static_cast<std::uint8_t>(first + x * entries / logoWidth);
    picture.startingEntry = band.startingEntry;
}

}  // namespace vantrel::logo
