// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/reading/ReducedPngReading.h"

#include "vantrel/logo/scaling/BlockAveraging.h"

#include "platform/bitmap/Bitmap.h"

#include <png.h>

#include <algorithm>
#include <bit>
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

// Where the pixels of pass row `row` stand: libpng gives each of the seven passes of an
// interlaced file as a picture of its own, pass after pass.
PixelRow placeInPass(int pass, png_uint_32 row, png_uint_32 columns) {
    return {int(PNG_ROW_FROM_PASS_ROW(row, pass)), PNG_PASS_START_COL(pass), 1 << PNG_PASS_COL_SHIFT(pass),
            int(columns)};
}

bool readRows(png_structp png, png_infop info, unsigned char* row, BlockAverager& averager) {
    if (setjmp(png_jmpbuf(png))) return false;  // NOLINT(cert-err52-cpp)
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (png_get_interlace_type(png, info) == PNG_INTERLACE_NONE) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, row, nullptr);
            averager.add(row, {int(y), 0, 1, int(width)});
        }
    } else {
        for (int pass = 0; pass < PNG_INTERLACE_ADAM7_PASSES; ++pass) {
            const png_uint_32 rows = PNG_PASS_ROWS(height, pass), columns = PNG_PASS_COLS(width, pass);
            if (columns == 0) continue;  // as libpng, which skips an empty pass
            for (png_uint_32 passRow = 0; passRow < rows; ++passRow) {
                png_read_row(png, row, nullptr);
                averager.add(row, placeInPass(pass, passRow, columns));
            }
        }
    }
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

std::optional<QImage> reducedPng(QByteArrayView file, const SpareReduction& spare,
                                 const ReadingLimits& limits) {
    PngInput input{reinterpret_cast<const unsigned char*>(file.data()), std::size_t(file.size()), 0, {}};
    PngReader reader(input);
    if (!reader.info) return std::nullopt;  // no memory for libpng: Qt's reader says so
    if (!readHeader(reader.png, reader.info)) throw DamagedPng(input.error);
    png_structp png = reader.png;
    png_infop info = reader.info;
    const QSize size(int(std::min<png_uint_32>(png_get_image_width(png, info), INT32_MAX)),
                     int(std::min<png_uint_32>(png_get_image_height(png, info), INT32_MAX)));
    if (size.width() > platform::bitmap::longestSide || size.height() > platform::bitmap::longestSide)
        return std::nullopt;
    const bool deep = png_get_bit_depth(png, info) == 16;
    const std::int64_t sampleBytes = deep ? 2 : 1;
    const std::int64_t pixels = std::int64_t{size.width()} * size.height();
    if (pixels * 4 * sampleBytes <= limits.reducedBeyondBytes) return std::nullopt;
    const double reduction = spare(size);
    if (!(reduction >= 2)) return std::nullopt;
    const int k = int(std::min<double>(reduction, std::max(size.width(), size.height())));
    const auto order = png_get_interlace_type(png, info) == PNG_INTERLACE_NONE
                           ? BlockAverager::RowOrder::TopToBottom
                           : BlockAverager::RowOrder::Interlaced;
    const std::int64_t rowBytes = std::int64_t{size.width()} * 4 * sampleBytes;
    // The reduced picture and its block sums, and the row here and libpng's two.
    if (BlockAverager::bytesHeld(size, k, order) + 3 * rowBytes > limits.budgetBytes) return std::nullopt;

    const bool opaque = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) == 0 &&
                        !png_get_valid(png, info, PNG_INFO_tRNS);
    if (!askForRgba(png, info)) throw DamagedPng(input.error);
    if (std::int64_t(png_get_rowbytes(png, info)) != rowBytes)  // libpng would write past the row
        throw DamagedPng("its rows are not of the length its header gives");
    BlockAverager averager(size, k, deep, opaque, order);
    std::vector<unsigned char> row(static_cast<std::size_t>(rowBytes));
    if (!readRows(png, info, row.data(), averager)) throw DamagedPng(input.error);
    return std::move(averager).picture();
}

}  // namespace vantrel::logo
