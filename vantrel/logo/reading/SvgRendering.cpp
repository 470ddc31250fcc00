// SPDX-License-Identifier: GPL-3.0-or-later
// Before any of Qt's headers: glib's name a member `signals`, which Qt defines as a keyword.
#include <librsvg/rsvg.h>

#include "vantrel/logo/reading/SvgRendering.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vantrel::logo {

namespace {

// The spare reduction is the source's pixels for each stored one, over 1.5; the resampler's best
// input is about two rendered pixels for each stored one along each axis.
constexpr double renderedPixelsPerStoredPixel = 2;
constexpr double sparePerStoredPixel = 1.5;
// Bounds a drawing whose own size is a dot or a continent.
constexpr int longestRenderedSide = 4096;
// A drawing that gives no size of its own is taken as this square.
constexpr double unsizedSide = 1000;

[[noreturn]] void throwDamaged(GError* error) {
    const std::string words = error ? error->message : "librsvg gives no reason";
    g_clear_error(&error);
    throw DamagedSvg(words);
}

// Its width and height in pixels, or its view box's size when either is a percentage or missing.
QSizeF intrinsicSize(RsvgHandle* handle) {
    double width = 0, height = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) && width > 0 && height > 0)
        return {width, height};
    gboolean hasViewBox = FALSE;
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(handle, nullptr, nullptr, nullptr, nullptr, &hasViewBox,
                                         &viewBox);
    if (hasViewBox && viewBox.width > 0 && viewBox.height > 0) return {viewBox.width, viewBox.height};
    return {unsizedSide, unsizedSide};
}

// The size the drawing claims, in whole pixels a QSize holds.
QSize claimedSize(QSizeF drawn) {
    const auto side = [](double length) { return int(std::clamp(std::round(length), 1.0, 1e9)); };
    return {side(drawn.width()), side(drawn.height())};
}

}  // namespace

struct SvgDrawing::Handle {
    RsvgHandle* rsvg = nullptr;
    ~Handle() { g_clear_object(&rsvg); }
};

bool looksLikeSvg(const QByteArray& bytes) {
    if (bytes.startsWith("\x1f\x8b")) return true;  // gzip: SVGZ, which librsvg reads as it stands
    const QByteArray start = bytes.left(4096).trimmed();
    const QByteArray text = start.startsWith("\xef\xbb\xbf") ? start.mid(3) : start;
    return (text.startsWith("<?xml") || text.startsWith("<svg") || text.startsWith("<!DOCTYPE svg") ||
            text.startsWith("<!--")) &&
           start.contains("<svg");
}

// Without a base file librsvg resolves no reference outside the bytes, so none is read.
SvgDrawing::SvgDrawing(const QByteArray& bytes) : handle_(std::make_unique<Handle>()) {
    GError* error = nullptr;
    handle_->rsvg = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(bytes.constData()),
                                              gsize(bytes.size()), &error);
    if (!handle_->rsvg) throwDamaged(error);
}

SvgDrawing::~SvgDrawing() = default;

QSize SvgDrawing::renderingSize(const SpareReduction& spare) const {
    const QSizeF drawn = intrinsicSize(handle_->rsvg);
    const double reduction = std::max(spare(claimedSize(drawn)), 1e-6);
    double scale = renderedPixelsPerStoredPixel / (reduction * sparePerStoredPixel);
    scale = std::min(scale, longestRenderedSide / std::max(drawn.width(), drawn.height()));
    const auto side = [scale](double length) {
        return std::clamp(int(std::lround(length * scale)), 1, longestRenderedSide);
    };
    return {side(drawn.width()), side(drawn.height())};
}

// cairo's ARGB32 is Qt's premultiplied ARGB32, word for word: librsvg draws into the picture.
QImage SvgDrawing::rendered(QSize size) const {
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) throw DamagedSvg("there is no memory to draw it");
    picture.fill(Qt::transparent);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        picture.bits(), CAIRO_FORMAT_ARGB32, size.width(), size.height(), int(picture.bytesPerLine()));
    cairo_t* cairo = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, double(size.width()), double(size.height())};
    GError* error = nullptr;
    const bool drawn = rsvg_handle_render_document(handle_->rsvg, cairo, &viewport, &error);
    cairo_destroy(cairo);
    cairo_surface_destroy(surface);
    if (!drawn) throwDamaged(error);
    return picture.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace vantrel::logo
