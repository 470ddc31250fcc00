/*
 * Turns a finished logo picture into the bytes of an uncompressed 8-bit Windows bitmap and puts
 * them on disk. encodeLogo appends headers, palette and pixels in file order to one vector, the
 * first two through a writer that only refers to that vector. Nothing goes back to fill in a
 * length, so the sizes and offsets in the headers come from constants that must agree with what
 * follows. writeLogoFile encodes everything before it opens the target.
 */
#include "vantrel/logo/LogoEncoding.h"

#include "platform/core/Files.h"

#include <algorithm>

namespace vantrel::logo {

namespace {

class LittleEndianWriter {
public:
    explicit LittleEndianWriter(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    void u8(std::uint8_t value) { bytes_.push_back(value); }
    void u16(std::uint16_t value) {
        // Low byte first: 2835, which is 0x0B13, goes out as 13 0B.
        u8(static_cast<std::uint8_t>(value));
        u8(static_cast<std::uint8_t>(value >> 8));
    }
    void u32(std::uint32_t value) {
        u16(static_cast<std::uint16_t>(value));
        u16(static_cast<std::uint16_t>(value >> 16));
    }

private:
    std::vector<std::uint8_t>& bytes_;
};

void writeHeaders(LittleEndianWriter& out, std::uint8_t startingEntry) {
    out.u8('B');
    out.u8('M');
    out.u32(static_cast<std::uint32_t>(logoLength));
    out.u32(0);  // both reserved words
    out.u32(static_cast<std::uint32_t>(headerBlockLength));
    out.u32(40);
    out.u32(logoWidth);
    out.u32(logoHeight);
    out.u16(1);  // planes
    out.u16(8);  // bits per pixel
    out.u32(0);  // BI_RGB
    out.u32(static_cast<std::uint32_t>(logoPixelCount));
    out.u32(2835);  // 72 dpi, both ways
    out.u32(2835);
    out.u32(256);
    // The field for the number of important colours carries the starting entry; it ends the 14 +
    // 40 bytes of headers.
    out.u32(startingEntry);
}

}  // namespace

std::vector<std::uint8_t> encodeLogo(const LogoPicture& picture) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(logoLength);
    LittleEndianWriter out(bytes);
    writeHeaders(out, picture.startingEntry);
    for (const Rgb& colour : picture.palette) {
        out.u8(colour.blue);
        out.u8(colour.green);
        out.u8(colour.red);
        out.u8(0);
    }
    // 320 bytes a row is already a multiple of four: no padding.
    for (int row = logoHeight - 1; row >= 0; --row) {
        // A positive height means rows stored bottom up, so row 399 goes first, from pixel 127680.
        const auto first = picture.pixels.begin() + std::ptrdiff_t{row} * logoWidth;
        bytes.insert(bytes.end(), first, first + logoWidth);
    }
    return bytes;
}

void writeLogoFile(const LogoPicture& picture, std::string_view targetDosPath) {
    const std::vector<std::uint8_t> bytes = encodeLogo(picture);
    platform::files::AtomicFile target(targetDosPath);
    target.write(bytes);
    target.commit();
}

}  // namespace vantrel::logo
