// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/shell/OpenDlg.h"

namespace vantrel::shell {

namespace {

platform::FormDesign design() {
    // At 96 dpi a pixel is 15 twips, so the client area is 132 by 51 pixels.
    return {
        .caption = QStringLiteral("Open File"),
        .clientTwips = {1980, 765},
    };
}

}  // namespace

// design() is a free function, so it can run before the Form base exists.
OpenDlg::OpenDlg() : Form(design()) {}

void OpenDlg::Form_Load() { centre(); }

}  // namespace vantrel::shell
