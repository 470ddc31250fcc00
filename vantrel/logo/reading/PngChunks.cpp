// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/reading/PngChunks.h"

#include "platform/base/ByteOrder.h"

#include <QByteArray>
#include <QPointF>

#include <zlib.h>

#include <algorithm>
#include <array>

namespace vantrel::logo {

namespace {

// Walks a PNG's chunks once, noting what decoders ask about, then works out a colour space from
// what was noted. walkPngChunks checks each length against the file before note sees the chunk,
// and colourSpaceOf later reads the views that were kept. Those views point into the caller's
// bytes, which must outlive the PngChunks. The framing is a chunk's 4-byte length, 4-byte type and
// 4-byte checksum.
constexpr std::size_t signatureLength = 8, framingLength = 12;
// No colour profile comes near this; one that inflates to more is taken as none.
constexpr qsizetype largestProfileBytes = qsizetype{16} << 20;

std::span<const std::uint8_t> spanOf(QByteArrayView bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), std::size_t(bytes.size())};
}

// An empty chunk's view is not null, so it too counts as the first, and a later duplicate cannot
// replace it.
void keepFirst(QByteArrayView& kept, QByteArrayView data) {
    if (kept.isNull()) kept = data;
}

// Asked before the new chunk joins the list, so the last entry is its neighbour: IDAT, tEXt, IDAT
// gives true at the second IDAT, an unbroken run false.
bool followsOtherImageData(const std::vector<PngChunk>& before) {
    return !before.empty() && !before.back().imageData &&
           std::any_of(before.begin(), before.end(),
                       [](const PngChunk& chunk) { return chunk.imageData; });
}

void note(PngChunks& chunks, QByteArrayView type, QByteArrayView data) {
    if (type == "IHDR") {
        // A later IHDR still raises the count, by which a decoder can refuse the file.
        if (chunks.headerCount++ == 0 && chunks.all.empty()) chunks.header = data;
    } else if (type == "IDAT") {
        if (followsOtherImageData(chunks.all)) chunks.imageDataApart = true;
        chunks.compressedLength += std::size_t(data.size());
    } else if (type == "tRNS") {
        chunks.transparencyKey = true;
    } else if (type == "eXIf") {
        chunks.orientation = true;
    } else if (type == "sRGB") {
        keepFirst(chunks.srgbIntent, data);
    } else if (type == "iCCP") {
        keepFirst(chunks.profile, data);
    } else if (type == "gAMA") {
        keepFirst(chunks.gamma, data);
    } else if (type == "cHRM") {
        keepFirst(chunks.chromaticities, data);
    } else if (!(type[0] & 0x20)) {  // the case bit of the first letter marks a critical chunk
        chunks.otherCriticalChunk = true;
    }
}

// The profile's zlib stream, after its name and the compression method.
std::optional<QByteArray> inflatedProfile(QByteArrayView chunk) {
    const qsizetype nameEnd = chunk.indexOf('\0');
    if (nameEnd < 0 || nameEnd + 2 > chunk.size() || chunk[nameEnd + 1] != 0) return std::nullopt;
    const QByteArrayView compressed = chunk.sliced(nameEnd + 2);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = uInt(compressed.size());
    QByteArray profile;
    int status = Z_OK;
    // The buffer doubles from 4096 bytes up to the limit. Resizing may move it, so the output
    // pointer is set anew each round. A cut stream ends the loop with an error once inflate can
    // make no progress.
    while (status == Z_OK && profile.size() < largestProfileBytes) {
        const qsizetype done = profile.size();
        profile.resize(std::min(largestProfileBytes, std::max<qsizetype>(4096, done * 2)));
        stream.next_out = reinterpret_cast<Bytef*>(profile.data() + done);
        stream.avail_out = uInt(profile.size() - done);
        status = inflate(&stream, Z_NO_FLUSH);
    }
    profile.truncate(qsizetype(stream.total_out));
    inflateEnd(&stream);
    if (status != Z_STREAM_END) return std::nullopt;
    return profile;
}

// Within a thousandth of a value stored in hundred-thousandths, as image tools round them.
bool nearly(std::uint32_t value, std::uint32_t expected) {
    // For 31270, a value of 31170 passes and 31169 does not. Adding to the value avoids a
    // subtraction that could wrap below zero.
    return value + 100 >= expected && value <= expected + 100;
}

constexpr std::array<std::uint32_t, 8> srgbChromaticities{31270, 32900, 64000, 33000,
                                                          30000, 60000, 15000, 6000};

// Reads 32 bytes, so the size must be checked first, as fromGammaAndChromaticities does.
bool areSrgbChromaticities(QByteArrayView data) {
    for (std::size_t i = 0; i < srgbChromaticities.size(); ++i)
        if (!nearly(platform::be32(spanOf(data), 4 * i), srgbChromaticities[i])) return false;
    return true;
}

QColorSpace fromGammaAndChromaticities(const PngChunks& chunks) {
    if (chunks.gamma.size() != 4) return {};
    const std::uint32_t stored = platform::be32(spanOf(chunks.gamma), 0);
    // The gamma is 100000 divided by this: 50000 gives 2.0, while anything near 45455 becomes
    // exactly 2.2.
    if (stored == 0) return {};
    // sRGB's pixels are written with this gamma, 1 / 2.2.
    const float gamma = nearly(stored, 45455) ? 2.2f : float(100000.0 / stored);
    const QByteArrayView c = chunks.chromaticities;
    if (c.size() != qsizetype(4 * srgbChromaticities.size()) || areSrgbChromaticities(c))
        return QColorSpace(QColorSpace::Primaries::SRgb, gamma);
    const auto point = [&](std::size_t i) {
        return QPointF(platform::be32(spanOf(c), 8 * i) / 100000.0,
                       platform::be32(spanOf(c), 8 * i + 4) / 100000.0);
    };
    return QColorSpace(point(0), point(1), point(2), point(3), QColorSpace::TransferFunction::Gamma,
                       gamma);
}

}  // namespace

std::optional<PngChunks> walkPngChunks(QByteArrayView file) {
    if (!file.startsWith("\x89PNG\r\n\x1a\n")) return std::nullopt;
    const std::span<const std::uint8_t> bytes = spanOf(file);
    PngChunks chunks;
    // The signature guarantees 8 bytes and each step stays within the file, so the subtraction
    // cannot wrap. With 20 bytes left, a length of 8 fits and 9 is refused.
    for (std::size_t at = signatureLength; bytes.size() - at >= framingLength;) {
        const std::uint32_t length = platform::be32(bytes, at);
        if (length > bytes.size() - at - framingLength) return std::nullopt;
        const QByteArrayView type = file.sliced(qsizetype(at + 4), 4);
        if (type == "IEND") return chunks;
        const QByteArrayView data = file.sliced(qsizetype(at + 8), qsizetype(length));
        // Must come before the chunk is added: note takes the list as the chunks before this one.
        note(chunks, type, data);
        chunks.all.push_back({file.sliced(qsizetype(at + 4), qsizetype(length) + 4),
                              platform::be32(bytes, at + 8 + length), type == "IDAT"});
        at += std::size_t(length) + framingLength;
    }
    return std::nullopt;
}

QColorSpace colourSpaceOf(const PngChunks& chunks) {
    if (!chunks.srgbIntent.isNull()) return QColorSpace(QColorSpace::SRgb);
    // A profile that does not inflate, or that Qt cannot use, falls through to the gamma.
    if (!chunks.profile.isNull())
        if (const std::optional<QByteArray> profile = inflatedProfile(chunks.profile))
            if (QColorSpace space = QColorSpace::fromIccProfile(*profile); space.isValid()) return space;
    return fromGammaAndChromaticities(chunks);
}

}  // namespace vantrel::logo
