// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <functional>
#include <string>

// Reading any picture that a desktop shows, as Qt's image viewer would show it (upright, in
// sRGB), into as few pixels as the logo needs.
namespace vantrel::logo {

// No picture may take more than this to read; a larger one is refused with its size.
inline constexpr std::int64_t readingBudgetBytes = std::int64_t{1} << 30;

// By how much the decoder may shrink a picture of the size its file claims (1: not at all).
using SpareReduction = std::function<double(QSize claimed)>;

// The picture at a DOS or host path, in one of Qt's 32- or 64-bit formats or any other that
// QImage converts. A missing, unreadable, damaged, cut or oversized file, or one in a format not
// read here, is a numbered platform::Failure naming the path.
QImage readPicture(const std::string& typedPath, const SpareReduction& spare);
// The same for a picture's bytes (from standard input); `name` stands for the path in failures.
QImage readPicture(const QByteArray& bytes, const std::string& name, const SpareReduction& spare);

}  // namespace vantrel::logo
