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

// A still WebP without a colour profile, decoded and shrunk by libwebp at once to its size reduced
// by `spare`, which spares holding and scaling all its pixels. Pixels come as Qt's reader gives
// them: RGB32, or ARGB32 when the file has alpha. An animated or profiled file, a damaged one, or
// one that would need more than `byteLimit` to decode is std::nullopt: Qt's reader then decodes it,
// or says what is wrong.
std::optional<QImage> decodedReducedWebp(QByteArrayView file, const SpareReduction& spare,
                                         std::int64_t byteLimit);

}  // namespace vantrel::logo
