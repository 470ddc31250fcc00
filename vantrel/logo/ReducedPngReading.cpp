// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/ReducedPngReading.h"

#include "vantrel/logo/LinearLight.h"

#include "platform/bitmap/Bitmap.h"
#include "platform/core/Failure.h"

#include <QColorSpace>
#include <QPointF>

#include <png.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vantrel::logo {

namespace {

// No colour profile comes near this; a chunk claiming more (or inflating to more) is refused.
constexpr png_alloc_size_t largestChunkBytes = png_alloc_size_t{16} << 20;

// The file as libpng reads it and the last error it gave. Plain data only: libpng's errors jump
// back to a setjmp past every frame in between.
struct PngInput {
    const unsigned char* data;
    std::size_t size;
    std::size_t at;
    char error[256];
};

void readFromMemory(png_structp png, png_bytep out, std::size_t length) {
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    if (length > input->size - input->at) png_error(png, "the file ends before its picture does");
    std::memcpy(out, input->data + input->at, length);
    input->at += length;
}

[[noreturn]] void keepError(png_structp png, png_const_charp message) {
    auto* input = static_cast<PngInput*>(png_get_error_ptr(png));
    std::snprintf(input->error, sizeof input->error, "%s", message);
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// Text is not needed, and a file may hold any number of text chunks.
constexpr png_byte ignoredChunks[] = "tEXt\0zTXt\0iTXt";

class PngReader {
public:
    explicit PngReader(PngInput& input)
        : png(png_create_read_struct(PNG_LIBPNG_VER_STRING, &input, keepError, ignoreWarning)),
          info(png ? png_create_info_struct(png) : nullptr) {
        if (!info) return;
        png_set_read_fn(png, &input, readFromMemory);
        png_set_chunk_malloc_max(png, largestChunkBytes);
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, ignoredChunks, 3);
    }
    ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    png_structp png;
    png_infop info;
};

// The frames that libpng may jump out of. Each holds plain data only, so no destructor is skipped.
bool readHeader(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;  // NOLINT(cert-err52-cpp): libpng's error model
    png_read_info(png, info);
    return true;
}

// Every colour type and depth comes as RGBA, of 16 bits a sample in the machine's order for a
// 16-bit file and of 8 bits otherwise.
bool askForRgba(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;  // NOLINT(cert-err52-cpp)
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    const bool deep = png_get_bit_depth(png, info) == 16;
    png_set_filler(png, deep ? 0xffff : 0xff, PNG_FILLER_AFTER);
    if (deep && std::endian::native == std::endian::little) png_set_swap(png);
    png_read_update_info(png, info);
    return true;
}

using RowTaker = void (*)(void* taker, const unsigned char* row);

bool readRows(png_structp png, png_infop info, unsigned char* row, RowTaker take, void* taker) {
    if (setjmp(png_jmpbuf(png))) return false;  // NOLINT(cert-err52-cpp)
    const png_uint_32 height = png_get_image_height(png, info);
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, row, nullptr);
        take(taker, row);
    }
    png_read_end(png, nullptr);
    return true;
}

// As Qt's PNG reader takes them: sRGB, else the ICC profile, else the gamma and primaries.
QColorSpace colourSpaceOf(png_structp png, png_infop info) {
    if (png_get_valid(png, info, PNG_INFO_sRGB)) return QColorSpace(QColorSpace::SRgb);
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &length))
        return QColorSpace::fromIccProfile(
            QByteArray(reinterpret_cast<const char*>(profile), qsizetype(length)));
    double gamma = 0;
    if (!png_get_gAMA(png, info, &gamma) || gamma <= 0) return {};
    double white[2], red[2], green[2], blue[2];
    if (png_get_cHRM(png, info, &white[0], &white[1], &red[0], &red[1], &green[0], &green[1], &blue[0],
                     &blue[1]))
        return QColorSpace(QPointF(white[0], white[1]), QPointF(red[0], red[1]),
                           QPointF(green[0], green[1]), QPointF(blue[0], blue[1]),
                           QColorSpace::TransferFunction::Gamma, float(1 / gamma));
    return QColorSpace(QColorSpace::Primaries::SRgb, float(1 / gamma));
}

// A block's light, each colour weighted by its pixels' alpha so that a transparent pixel's colour
// does not bleed into its neighbours'.
struct Light {
    float red = 0, green = 0, blue = 0, alpha = 0;
};

// Rows of source pixels in, rows of k x k block averages out into the reduced picture.
class BlockAverager {
public:
    BlockAverager(QSize source, int k, bool deep, bool opaque)
        : source_(source),
          k_(k),
          deep_(deep),
          reduced_((source.width() + k - 1) / k, (source.height() + k - 1) / k,
                   opaque ? QImage::Format_RGBX64 : QImage::Format_RGBA64),
          sums_(std::size_t(reduced_.width())) {
        if (reduced_.isNull())
            throw platform::Failure(platform::FailureCode::OutOfMemory, {}, "reading the picture reduced");
    }

    static void take(void* averager, const unsigned char* row) {
        static_cast<BlockAverager*>(averager)->add(row);
    }

    QImage picture() && { return std::move(reduced_); }

private:
    void add(const unsigned char* row) {
        if (deep_)
            addSamples(reinterpret_cast<const std::uint16_t*>(row), linearOfWord().data(), 1.0f / 65535);
        else
            addSamples(row, linearOfByte().data(), 1.0f / 255);
        if (++rowsTaken_ % k_ == 0 || rowsTaken_ == source_.height()) emitRow();
    }

    template <typename Sample>
    void addSamples(const Sample* row, const float* light, float alphaUnit) {
        for (int block = 0; block < reduced_.width(); ++block) {
            Light& sum = sums_[std::size_t(block)];
            const int end = std::min(source_.width(), (block + 1) * k_);
            for (int x = block * k_; x < end; ++x) {
                const Sample* pixel = row + 4 * x;
                const float alpha = float(pixel[3]) * alphaUnit;
                sum.red += light[pixel[0]] * alpha;
                sum.green += light[pixel[1]] * alpha;
                sum.blue += light[pixel[2]] * alpha;
                sum.alpha += alpha;
            }
        }
    }

    void emitRow() {
        const int y = (rowsTaken_ - 1) / k_;
        const int rows = rowsTaken_ - y * k_;
        auto* out = reinterpret_cast<QRgba64*>(reduced_.scanLine(y));
        for (int block = 0; block < reduced_.width(); ++block) {
            Light& sum = sums_[std::size_t(block)];
            const int columns = std::min(source_.width(), (block + 1) * k_) - block * k_;
            const float alpha = sum.alpha / float(rows * columns);
            const float weight = sum.alpha > 0 ? 1 / sum.alpha : 0;
            out[block] =
                QRgba64::fromRgba64(wordOfLinear(sum.red * weight), wordOfLinear(sum.green * weight),
                                    wordOfLinear(sum.blue * weight),
                                    std::uint16_t(std::lround(std::min(alpha, 1.0f) * 65535)));
            sum = {};
        }
    }

    QSize source_;
    int k_;
    bool deep_;
    QImage reduced_;
    std::vector<Light> sums_;
    int rowsTaken_ = 0;
};

}  // namespace

std::optional<QImage> reducedPng(QByteArrayView file, const SpareReduction& spare,
                                 std::int64_t byteLimit) {
    PngInput input{reinterpret_cast<const unsigned char*>(file.data()), std::size_t(file.size()), 0, {}};
    PngReader reader(input);
    if (!reader.info) return std::nullopt;  // no memory for libpng: Qt's reader says so
    if (!readHeader(reader.png, reader.info)) throw DamagedPng(input.error);
    png_structp png = reader.png;
    png_infop info = reader.info;
    const QSize size(int(std::min<png_uint_32>(png_get_image_width(png, info), INT32_MAX)),
                     int(std::min<png_uint_32>(png_get_image_height(png, info), INT32_MAX)));
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE ||
        size.width() > platform::bitmap::longestSide || size.height() > platform::bitmap::longestSide)
        return std::nullopt;
    const bool deep = png_get_bit_depth(png, info) == 16;
    const std::int64_t sampleBytes = deep ? 2 : 1;
    const std::int64_t pixels = std::int64_t{size.width()} * size.height();
    if (pixels * 4 * sampleBytes <= reducedReadingBytes) return std::nullopt;
    const double reduction = spare(size);
    if (!(reduction >= 2)) return std::nullopt;
    const int k = int(std::min<double>(reduction, std::max(size.width(), size.height())));
    const std::int64_t reducedWidth = (size.width() + k - 1) / k,
                       reducedHeight = (size.height() + k - 1) / k;
    const std::int64_t rowBytes = std::int64_t{size.width()} * 4 * sampleBytes;
    // The reduced picture, a row of block sums, and the row here and libpng's two.
    if (reducedWidth * reducedHeight * 8 + reducedWidth * std::int64_t{sizeof(Light)} + 3 * rowBytes >
        byteLimit)
        return std::nullopt;

    const bool opaque = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) == 0 &&
                        !png_get_valid(png, info, PNG_INFO_tRNS);
    if (!askForRgba(png, info)) throw DamagedPng(input.error);
    if (std::int64_t(png_get_rowbytes(png, info)) != rowBytes)  // libpng would write past the row
        throw DamagedPng("its rows are not of the length its header gives");
    BlockAverager averager(size, k, deep, opaque);
    std::vector<unsigned char> row(static_cast<std::size_t>(rowBytes));
    if (!readRows(png, info, row.data(), &BlockAverager::take, &averager)) throw DamagedPng(input.error);
    QImage reduced = std::move(averager).picture();
    reduced.setColorSpace(colourSpaceOf(png, info));
    return reduced;
}

}  // namespace vantrel::logo
