// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QApplication;
class QFont;

namespace platform {

// The Windows 95 look: the classic "Windows" style, its grey palette and the dialog font
// (Liberation Sans stands in for MS Sans Serif 8.25 pt; Arial and Times New Roman are Debian's
// Liberation fonts).
void applyClassicLook(QApplication& app);

QFont arialFont(double pointSize, bool bold = false);
QFont timesFont(double pointSize);
QFont systemFont(double pointSize, bool bold);

}  // namespace platform
