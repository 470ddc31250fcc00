// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QSize>

#include <png.h>

#include <functional>
#include <vector>

// PNG files of any size for the tests that read them, written with libpng.
namespace vantrel::logo {

// The kinds of PNG written here, as libpng names them.
struct Layout {
    int colourType;
    int depth;
    int interlace = PNG_INTERLACE_NONE;
    int filters = PNG_FILTER_NONE;  // the row filters libpng may choose from
};

// Pixel values as the file stores them: each sample big-endian in 16-bit files.
using Pixel = std::vector<int>;
// Which of a few pixels stands at (x, y), and which rows are alike: a large picture is made of a
// few kinds of row, each made once.
struct Scene {
    std::function<int(int x, int y)> pixelAt;
    std::function<int(int y)> rowKind;
};
// What the file says beside its pixels: a palette, a colour profile.
using Tagging = std::function<void(png_structp png, png_infop info)>;

// A picture too large to hold, written row by row, fast to write and to inflate: no row filter
// unless the layout names one, deflate's quickest level.
QByteArray pngByRows(QSize size, Layout layout, const std::vector<Pixel>& pixels, const Scene& scene,
                     const Tagging& tag = {});

// Only the header of an RGB picture, with an image of no rows: read reduced, its rows are found
// missing.
QByteArray headerOnlyPng(QSize size, int depth, int interlace);

}  // namespace vantrel::logo
