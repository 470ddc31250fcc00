// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFontMetrics>
#include <QString>

class QHelpEvent;
class QWidget;

namespace platform {

// A path too wide for WIDTH pixels, shortened as Windows shortens one: its file's name stays whole
// and the folders before it give up their middle to "…". A name too wide on its own keeps its start
// and its end. Either separator counts; a folder's trailing separator stays with its name.
QString elidePath(const QString& path, const QFontMetrics& metrics, int width);

// Shows TIP for a hover on WIDGET as the characters it is (Qt reads a tip that looks like markup
// as rich text), on one line however many blanks it has.
void showPlainTip(const QHelpEvent& hover, const QString& tip, QWidget* widget);

}  // namespace platform
