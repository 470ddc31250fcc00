// SPDX-License-Identifier: GPL-3.0-or-later
#include "install/FileTable.h"

#include <array>

namespace install {

namespace {

// Fixed table of the files to install, handed out as a read-only view. Rows are handled from top
// to bottom, so reordering them also means reassigning the progress labels.
constexpr std::array<InstallationFile, 8> kFiles{{
    {"vantrel.ex_", "vantrel.exe", "10% Done", true},
    {"vantrel.hl_", "vantrel.hlp", "30% Done", false},
    {"logos.sy_", "logos.sys", "40% Done", false},
    {"logow.sy_", "logow.sys", "50% Done", false},
    {"newoff.bm_", "newoff.bmp", "60% Done", false},
    {"97st.bm_", "97st.bmp", "70% Done", false},
    {"readme.tx_", "readme.txt", "80% Done", false},
    {"comdlg32.oc_", "comdlg32.ocx", "100% Done", false},
}};

}  // namespace

// The span outlives every call because kFiles has static storage.
std::span<const InstallationFile> installationFiles() { return kFiles; }

}  // namespace install
