// SPDX-License-Identifier: GPL-3.0-or-later
// The module vantrel-svg.so: librsvg behind the calls of SvgModuleAbi.h.
#include "vantrel/logo/reading/SvgModuleAbi.h"

#include <librsvg/rsvg.h>

namespace {

// What a `VantrelSvgDrawing` pointer really points at: that type is only declared, so read() casts
// to it and handleOf() and release() cast back. It owns one reference to the handle.
struct Drawing {
    RsvgHandle* rsvg = nullptr;
};

// Consumes `error`, which may be null. The copy is GLib's, so it must go back through freeText().
char* reasonOf(GError* error) {
    char* words = g_strdup(error ? error->message : "librsvg gives no reason");
    g_clear_error(&error);
    return words;
}

// Without a base file librsvg resolves no reference outside the bytes, so none is read.
VantrelSvgDrawing* read(const unsigned char* bytes, unsigned long size, char** error) {
    GError* failure = nullptr;
    RsvgHandle* rsvg = rsvg_handle_new_from_data(bytes, gsize(size), &failure);
    if (!rsvg) {
        *error = reasonOf(failure);
        return nullptr;
    }
    return reinterpret_cast<VantrelSvgDrawing*>(new Drawing{rsvg});
}

RsvgHandle* handleOf(const VantrelSvgDrawing* drawing) {
    return reinterpret_cast<const Drawing*>(drawing)->rsvg;
}

// A size with a zero side is passed over like a percentage one.
void size(const VantrelSvgDrawing* drawing, double unsizedSide, double* width, double* height) {
    if (rsvg_handle_get_intrinsic_size_in_pixels(handleOf(drawing), width, height) && *width > 0 &&
        *height > 0)
        return;
    gboolean hasViewBox = FALSE;
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(handleOf(drawing), nullptr, nullptr, nullptr, nullptr,
                                         &hasViewBox, &viewBox);
    // Both sides come from the same source: a 300 x 150 view box gives 300 x 150, but a 300 x 0
    // one gives `unsizedSide` twice.
    const bool boxed = hasViewBox && viewBox.width > 0 && viewBox.height > 0;
    *width = boxed ? viewBox.width : unsizedSide;
    *height = boxed ? viewBox.height : unsizedSide;
}

int draw(const VantrelSvgDrawing* drawing, unsigned char* pixels, int width, int height, int bytesPerLine,
         char** error) {
    // The surface borrows `pixels` without copying, so the drawing lands directly in the caller's
    // memory.
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, bytesPerLine);
    cairo_t* cairo = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, double(width), double(height)};
    GError* failure = nullptr;
    const bool drawn = rsvg_handle_render_document(handleOf(drawing), cairo, &viewport, &failure);
    cairo_destroy(cairo);
    cairo_surface_destroy(surface);
    // `*error` is left untouched on success.
    if (!drawn) *error = reasonOf(failure);
    return drawn ? 1 : 0;
}

// `drawing` must not be null, and is dead afterwards.
void release(VantrelSvgDrawing* drawing) {
    Drawing* own = reinterpret_cast<Drawing*>(drawing);
    g_clear_object(&own->rsvg);
    delete own;
}

void freeText(char* text) { g_free(text); }

// Filled by position, in the field order of VantrelSvgCalls.
constexpr VantrelSvgCalls kCalls{read, size, draw, release, freeText};

}  // namespace

// Looked up by the string VANTREL_SVG_ENTRY, so the two names must match; C linkage keeps this one
// unmangled.
extern "C" __attribute__((visibility("default"))) const VantrelSvgCalls* vantrel_svg_calls_v1() {
    return &kCalls;
}
