// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFontMetrics>
#include <QString>

namespace platform {

// A path too wide for WIDTH pixels, shortened as Windows shortens one: its file's name stays whole
// and the folders before it give up their middle to "…". A name too wide on its own keeps its start
// and its end. Either separator counts; a folder's trailing separator stays with its name.
QString elidePath(const QString& path, const QFontMetrics& metrics, int width);

}  // namespace platform
