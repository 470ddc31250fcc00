// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vantrel/logo/reading/PictureReading.h"

#include <QByteArrayView>
#include <QImage>

#include <cstdint>
#include <optional>
#include <stdexcept>

// A PNG too large to decode whole, read row by row with libpng and reduced as it is read: each
// block of k x k pixels is averaged in linear light, so that only a few rows, the block sums and
// the reduced picture are ever held. An interlaced file is read pass by pass in the same way.
namespace vantrel::logo {

// What libpng found wrong with the file, in its words.
class DamagedPng : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The PNG reduced by k = floor(spare(size)) on each side, in RGBA64 (RGBX64 when opaque) values
// of the file's own colours (PngChunks.h says which) with straight alpha, untagged; an
// interlaced file gives the same picture as the plain file of its pixels. Left to the other readers
// (std::nullopt): a file that takes no more than the limits' reducedBeyondBytes to decode whole,
// one not worth reducing (k < 2), or one whose reduced reading would need more than their
// budget. A damaged or cut file is a DamagedPng.
std::optional<QImage> reducedPng(QByteArrayView file, const SpareReduction& spare,
                                 const ReadingLimits& limits = {});

}  // namespace vantrel::logo
