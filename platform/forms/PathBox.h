// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QLineEdit;

// A text box that holds a path. While it is not being edited, a path too wide for it keeps its
// file's name whole and gives up the middle of its folders (elidePath), and its tip shows it
// whole; while it has the focus, it shows its text as it is, to be edited.
namespace platform {

void showPathsShortened(QLineEdit* box);

// What such a box shows while it is not being edited.
QString shortenedPath(const QLineEdit& box);

}  // namespace platform
