// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QColorSpace>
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

// What a reading may take. The program reads within the defaults; smaller limits take a small
// picture down the paths of a large one.
struct ReadingLimits {
    std::int64_t budgetBytes = readingBudgetBytes;
    // A PNG that takes more than this to decode whole is read reduced: decoding it whole holds
    // more than the logo needs for longer than reading it reduced takes.
    std::int64_t reducedBeyondBytes = readingBudgetBytes / 4;
};

// By how much the decoder may shrink a picture of the size its file claims (1: not at all).
using SpareReduction = std::function<double(QSize claimed)>;

// Told of each row of a picture as its decoder fills it, top to bottom on the reading thread, so
// that work on the rows can go along with the decoding. Only a decoder that fills the picture it
// gives row by row tells its rows (the PNG fast path); the rows it told make the picture read
// only when the watcher is told so at the end.
class RowWatcher {
public:
    virtual ~RowWatcher() = default;
    // Row y of `picture` now holds its pixels; row 0 starts a picture anew. The decoder fills the
    // rows through bits() taken once, so the watcher may keep a copy that shares them.
    virtual void rowFilled(const QImage& picture, int y) = 0;
    // The rows told since row 0 make the picture that is read, as it is returned.
    virtual void wholePictureRead() = 0;
};

// Whether pixels in `space` are shown as they stand: sRGB, sRGB's primaries with the plain gamma
// of 2.2 that image tools write beside sRGB pixels, or no colour space at all. Every other picture
// is converted to sRGB as it is read.
bool shownAsSrgb(const QColorSpace& space);

// The picture at a DOS or host path, in one of Qt's 32- or 64-bit formats or any other that
// QImage converts (a 256-colour bitmap stays indexed). A missing or unreadable file is a numbered
// platform::Failure naming the path; a damaged, cut or oversized one, or one in a format not read
// here, is an UnreadablePicture (PictureRefusal.h).
QImage readPicture(const std::string& typedPath, const SpareReduction& spare,
                   RowWatcher* watcher = nullptr, const ReadingLimits& limits = {});
// The same for a picture's bytes (from standard input); `name` stands for the path in failures.
QImage readPicture(const QByteArray& bytes, const std::string& name, const SpareReduction& spare,
                   RowWatcher* watcher = nullptr, const ReadingLimits& limits = {});

// The same for a window that shows the picture stretched over `pixels`: read no finer than that
// needs, and scaled to `pixels` when it is larger.
QImage readPictureToShow(const std::string& typedPath, QSize pixels);

}  // namespace vantrel::logo
