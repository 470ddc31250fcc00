// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QMenu;

// Tips in a menu, for the keyboard too: a disabled entry cannot be chosen, so its tip is what
// says why, and Qt shows a menu's tips only under a resting pointer. Here the tip of a disabled
// entry shows beside it as soon as it is highlighted, by a key or by the pointer.
namespace platform {

void showMenuTips(QMenu* menu);

}  // namespace platform
