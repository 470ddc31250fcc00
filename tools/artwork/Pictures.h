// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Images.h"

#include <vector>

namespace artwork {

// Logo screens: 320 x 400, 256 colours, 129078 bytes once written.
IndexedImage shutdownScreen();        // logow.sys, "Please wait while your computer shuts down."
IndexedImage switchOffScreen();       // logos.sys, the classic amber on black
IndexedImage nightSwitchOffScreen();  // newoff.bmp, a sample with a night sky
IndexedImage startupScreen();         // 97st.bmp, a sample whose bottom band cycles from entry 236

// The band of 97st.bmp: the only pixels that use the palette entries 236 to 255.
inline constexpr int cycledFirstEntry = 236;
inline constexpr int cycledEntries = 20;

struct IconPicture {
    IndexedImage image;             // 32 x 32, 256 colours, backdrop filled in
    std::vector<bool> transparent;  // the backdrop pixels, for the icon's mask
};

IconPicture programIcon();        // a monitor showing a blue sky
IndexedImage splashPicture();     // 400 x 300, 256 colours
IconPicture installerIcon();      // a software box with a diskette
IndexedImage installerPicture();  // 115 x 190, 16 colours

}  // namespace artwork
