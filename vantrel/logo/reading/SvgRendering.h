// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vantrel/logo/reading/PictureReading.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>
#include <stdexcept>

namespace vantrel::logo {

// Whether the bytes look like SVG (or SVG compressed with gzip, SVGZ) rather than a raster.
bool looksLikeSvg(const QByteArray& bytes);

// librsvg's words for a drawing it cannot read or draw.
class DamagedSvg : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An SVG or SVGZ drawing, read and drawn by librsvg as the desktops draw their wallpapers. Read
// from its bytes alone, with no file to stand beside, it loads no picture, style sheet or
// inclusion that it names: nothing outside the drawing is read.
class SvgDrawing {
public:
    explicit SvgDrawing(const QByteArray& bytes);  // a DamagedSvg when librsvg cannot read it
    ~SvgDrawing();
    SvgDrawing(const SvgDrawing&) = delete;
    SvgDrawing& operator=(const SvgDrawing&) = delete;

    // As large as the logo needs, never a huge raster, in the drawing's proportions.
    QSize renderingSize(const SpareReduction& spare) const;
    // The drawing fitted into `size`; a DamagedSvg when librsvg cannot draw it.
    QImage rendered(QSize size) const;

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
};

}  // namespace vantrel::logo
