// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The entry point of the SVG module vantrel-svg.so, librsvg's drawing of SVG and SVGZ, which the
// picture readers load when they first meet a drawing: librsvg and the libraries below it (cairo,
// Pango, GIO, libxml2) are then no part of a start. Plain C with a versioned name, so that a file
// that is not this module, or an older one, is refused by its missing entry. Texts are UTF-8 and
// NUL-terminated.
extern "C" {

struct VantrelSvgDrawing;

struct VantrelSvgCalls {
    // The drawing read from its bytes alone, or NULL with *error set (freed by freeText).
    VantrelSvgDrawing* (*read)(const unsigned char* bytes, unsigned long size, char** error);
    // Its width and height in pixels, or its view box's size when either is a percentage or
    // missing, else `unsizedSide` square.
    void (*size)(const VantrelSvgDrawing* drawing, double unsizedSide, double* width, double* height);
    // Draws it fitted into width x height onto premultiplied ARGB32 words (cairo's, and Qt's) that
    // the caller has cleared; 0 with *error set when it cannot.
    int (*draw)(const VantrelSvgDrawing* drawing, unsigned char* pixels, int width, int height,
                int bytesPerLine, char** error);
    void (*release)(VantrelSvgDrawing* drawing);
    void (*freeText)(char* text);
};

using VantrelSvgEntry = const VantrelSvgCalls* (*)();
}

#define VANTREL_SVG_ENTRY "vantrel_svg_calls_v1"
