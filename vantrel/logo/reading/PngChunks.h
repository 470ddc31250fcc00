// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vantrel/logo/reading/PngRowInflation.h"

#include <QByteArrayView>
#include <QColorSpace>

#include <cstddef>
#include <optional>
#include <vector>

// A PNG file's chunks, walked once for every decoder that reads it, and the colours its chunks
// say its pixels are in, decided once for all of them.
namespace vantrel::logo {

struct PngChunks {
    std::vector<PngChunk> all;  // in the file's order, IEND left out
    QByteArrayView header;      // the data of IHDR when it is the first chunk, else null
    int headerCount = 0;
    std::size_t compressedLength = 0;  // of all image data chunks
    bool imageDataApart = false;       // another chunk stands between two image data chunks
    bool transparencyKey = false;      // tRNS
    bool orientation = false;          // eXIf
    bool otherCriticalChunk = false;   // one that a decoder must understand, beyond IHDR and IDAT
    QByteArrayView srgbIntent, profile, gamma, chromaticities;  // the data of the first of each
};

// Nothing for a file that is not a PNG, or when a chunk runs past the end of the file or the file
// ends before IEND: libpng would first allocate whatever length a chunk claims.
std::optional<PngChunks> walkPngChunks(QByteArrayView file);

// As Qt's image viewer takes a PNG's colour chunks: sRGB, else its ICC profile, else its gamma
// with its primaries or sRGB's; none when it says nothing of its colours. The gamma and primaries
// that image tools write beside sRGB pixels (ImageMagick always does) give sRGB's primaries with a
// gamma of 2.2, which shownAsSrgb takes as sRGB.
QColorSpace colourSpaceOf(const PngChunks& chunks);

}  // namespace vantrel::logo
