// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vantrel/logo/reading/PictureReading.h"

#include <QByteArray>
#include <QImage>

#include <optional>

namespace vantrel::logo {

// Whether the bytes look like SVG (or SVG compressed with gzip, SVGZ) rather than a raster.
bool looksLikeSvg(const QByteArray& bytes);

// Renders the drawing as large as the logo needs, never as a huge raster: std::nullopt when Qt
// SVG cannot read it.
std::optional<QImage> renderedSvg(const QByteArray& bytes, const SpareReduction& spare);

}  // namespace vantrel::logo
