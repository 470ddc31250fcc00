// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/bitmap/Bitmap.h"

// The generator draws into the Windows bitmap layouts of the platform layer.
namespace artwork {

using platform::bitmap::IndexedImage;
using platform::bitmap::Rgb;
using platform::bitmap::RgbImage;

}  // namespace artwork
