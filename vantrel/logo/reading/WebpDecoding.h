// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vantrel/logo/reading/PictureReading.h"

#include <QByteArrayView>
#include <QImage>

#include <cstdint>
#include <optional>

namespace vantrel::logo {

// Whether the bytes begin as a WebP file does ("RIFF", its length, "WEBP").
bool looksLikeWebp(QByteArrayView bytes);

// A still WebP without a colour profile, decoded by libwebp and reduced by k = floor(spare(size))
// on each side, each block of k x k pixels averaged in linear light: in RGBA64 (RGBX64 when
// opaque) sRGB values with straight alpha. One not worth reducing (k < 2) comes as Qt's reader
// gives it: RGB32, or ARGB32 when the file has alpha. An animated or profiled file, a damaged one,
// or one that would need more than `byteLimit` to decode and reduce is std::nullopt: Qt's reader
// then decodes it, or says what is wrong.
std::optional<QImage> decodedReducedWebp(QByteArrayView file, const SpareReduction& spare,
                                         std::int64_t byteLimit);

}  // namespace vantrel::logo
