// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/reading/WebpDecoding.h"

#include <QSysInfo>

#include <webp/decode.h>

#include <algorithm>
#include <cmath>

namespace vantrel::logo {

namespace {

// The extended header's flag for an ICC profile, which Qt's reader applies and libwebp does not.
bool hasColourProfile(QByteArrayView file) {
    constexpr char iccFlag = 0x20;
    return file.size() > 20 && file.sliced(12, 4) == "VP8X" && (file[20] & iccFlag) != 0;
}

// Each side rounded up, so that the decoded picture keeps the file's proportions.
QSize reducedSize(QSize full, double factor) {
    if (!(factor > 1)) return full;
    const auto reduced = [factor](int side) { return std::clamp(int(std::ceil(side / factor)), 1, side); };
    return {reduced(full.width()), reduced(full.height())};
}

// In memory as Qt's 32-bit formats hold their pixels, so that libwebp writes into the picture.
constexpr WEBP_CSP_MODE qtByteOrder =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? MODE_BGRA : MODE_ARGB;

}  // namespace

bool looksLikeWebp(QByteArrayView bytes) {
    return bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.sliced(8, 4) == "WEBP";
}

std::optional<QImage> decodedReducedWebp(QByteArrayView file, const SpareReduction& spare,
                                         std::int64_t byteLimit) {
    if (!looksLikeWebp(file) || hasColourProfile(file)) return std::nullopt;
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return std::nullopt;
    const auto* data = reinterpret_cast<const std::uint8_t*>(file.data());
    const auto length = std::size_t(file.size());
    if (WebPGetFeatures(data, length, &config.input) != VP8_STATUS_OK || config.input.has_animation)
        return std::nullopt;
    const QSize full(config.input.width, config.input.height);
    const QSize size = reducedSize(full, spare(full));
    if (std::int64_t{size.width()} * size.height() * 4 > byteLimit) return std::nullopt;
    QImage picture(size, config.input.has_alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (picture.isNull()) return std::nullopt;
    if (size != full) {
        config.options.use_scaling = 1;
        config.options.scaled_width = size.width();
        config.options.scaled_height = size.height();
    }
    config.options.use_threads = 1;
    config.output.colorspace = qtByteOrder;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = picture.bits();
    config.output.u.RGBA.stride = int(picture.bytesPerLine());
    config.output.u.RGBA.size = std::size_t(picture.sizeInBytes());
    const VP8StatusCode status = WebPDecode(data, length, &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) return std::nullopt;
    return picture;
}

}  // namespace vantrel::logo
