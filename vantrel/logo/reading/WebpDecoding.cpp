// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/reading/WebpDecoding.h"

#include "vantrel/logo/scaling/BlockAveraging.h"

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

// The side of the blocks that are averaged into one pixel; 1 when not worth reducing.
int reductionOf(QSize full, double spare) {
    if (!(spare >= 2)) return 1;
    return int(std::min(std::floor(spare), double(std::max(full.width(), full.height()))));
}

// In memory as Qt's 32-bit formats hold their pixels, so that libwebp writes into the picture.
constexpr WEBP_CSP_MODE qtByteOrder =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? MODE_BGRA : MODE_ARGB;

// Whole, into `picture`, whose size is the file's.
bool decodeInto(QImage& picture, WEBP_CSP_MODE mode, const std::uint8_t* data, std::size_t length,
                WebPDecoderConfig& config) {
    config.options.use_threads = 1;
    config.output.colorspace = mode;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = picture.bits();
    config.output.u.RGBA.stride = int(picture.bytesPerLine());
    config.output.u.RGBA.size = std::size_t(picture.sizeInBytes());
    const VP8StatusCode status = WebPDecode(data, length, &config);
    WebPFreeDecBuffer(&config.output);
    return status == VP8_STATUS_OK;
}

// libwebp's own scaled decoding averages sRGB values, which darkens every fine bright detail:
// the file is decoded whole and each block of k x k pixels averaged in linear light.
QImage averagedInBlocks(const QImage& whole, int k, bool opaque) {
    BlockAverager averager(whole.size(), k, false, opaque, BlockAverager::RowOrder::TopToBottom);
    for (int y = 0; y < whole.height(); ++y)
        averager.add(whole.constScanLine(y), {y, 0, 1, whole.width()});
    return std::move(averager).picture();
}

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
    const bool opaque = !config.input.has_alpha;
    const int k = reductionOf(full, spare(full));
    const std::int64_t wholeBytes = std::int64_t{full.width()} * full.height() * 4;
    const std::int64_t held =
        k == 1 ? 0 : BlockAverager::bytesHeld(full, k, BlockAverager::RowOrder::TopToBottom);
    if (wholeBytes + held > byteLimit) return std::nullopt;
    if (k == 1) {
        QImage picture(full, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
        if (picture.isNull() || !decodeInto(picture, qtByteOrder, data, length, config))
            return std::nullopt;
        return picture;
    }
    QImage whole(full, QImage::Format_RGBA8888);
    if (whole.isNull() || !decodeInto(whole, MODE_RGBA, data, length, config)) return std::nullopt;
    return averagedInBlocks(whole, k, opaque);
}

}  // namespace vantrel::logo
