// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The animation maker's settings in the per-user store, as its fields hold them.
namespace vantrel::animation {

struct MakerSettings {
    QString source;
    QString target;
    int startingEntry = 0;
    int reversePalette = 0;  // the check box's value: 0, 1, or 2 for grey
};

// In one reading of the store. The source is never read back: the maker takes the main window's
// selection. A key that is absent, or no number, keeps the value given; a number out of range is
// moved to the nearest one that its field holds. A store that cannot be read is a
// platform::Failure.
MakerSettings readMakerSettings(const MakerSettings& current);
// In one rewrite of the store.
void writeMakerSettings(const MakerSettings& settings);

}  // namespace vantrel::animation
