// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/convert/LogoPreview.h"

#include "vantrel/animation/PaletteRotation.h"
#include "vantrel/logo/LogoConversion.h"

#include <algorithm>
#include <vector>

namespace vantrel::convert {

// Keeps a logo as its encoded header and a frame, so that a step of the animation turns palette
// bytes in the header and recolours the frame without encoding again. show() has to come before
// cycle(), which reads the starting entry from the logo held; after clear() there is none until
// the next show().
void LogoPreview::show(const logo::LogoPicture& picture) {
    logo_ = picture;
    const std::vector<std::uint8_t> bytes = logo::encodeLogo(picture);
    std::copy_n(bytes.begin(), header_.size(), header_.begin());
    frame_ = logo::toImage(picture);
    paint();
}

void LogoPreview::clear() {
    logo_.reset();
    image_->setPicture(QPixmap());
}

void LogoPreview::cycle() {
    animation::rotateCycledRun(header_, logo_->startingEntry, animation::CycleDirection::Forward);
    paint();
}

// The frame with the palette as the header holds it now, at the control's 4:3 size.
void LogoPreview::paint() {
    QList<QRgb> table;
    table.reserve(256);
    for (int entry = 0; entry < 256; ++entry) {
        const std::size_t at = logo::paletteEntryOffset(static_cast<std::uint8_t>(entry));
        // The header holds an entry as blue, green, red, hence the offsets 2, 1, 0.
        table.push_back(qRgb(header_[at + 2], header_[at + 1], header_[at]));
    }
    frame_.setColorTable(table);
    image_->setPicture(QPixmap::fromImage(
        frame_.scaled(image_->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

}  // namespace vantrel::convert
