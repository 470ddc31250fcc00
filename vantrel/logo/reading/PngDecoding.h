// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vantrel/logo/reading/PictureReading.h"

#include <QByteArrayView>
#include <QImage>

#include <cstdint>
#include <optional>

namespace vantrel::logo {

// A PNG of the kind photographs are saved as (8 or 16 bits of RGB or RGBA a sample, not
// interlaced, no colour key or colour profile), inflated by ISA-L, which is about twice as fast as
// zlib, while the rows are decoded behind it. Pixels come as Qt's reader gives them: RGB32,
// ARGB32, RGBX64 or RGBA64. Any other or damaged file, or one that would need more than
// `byteLimit` to decode, is std::nullopt: Qt's reader then decodes it, or says what is wrong.
// The watcher is told of each row as it is decoded (never that the picture is whole).
std::optional<QImage> decodedTruecolourPng(QByteArrayView file, std::int64_t byteLimit,
                                           RowWatcher* watcher = nullptr);

}  // namespace vantrel::logo
