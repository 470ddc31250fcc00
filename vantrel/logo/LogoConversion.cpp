#include "vantrel/logo/LogoConversion.h"

#include "vantrel/logo/PngDecoding.h"

#include "platform/bitmap/Bitmap.h"
#include "platform/core/DosPath.h"
#include "platform/core/Failure.h"
#include "platform/core/Files.h"

#include <QFile>
#include <QImageReader>
#include <QRgba64>

#include <libimagequant.h>
#ifdef _OPENMP
#include <omp.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vantrel::logo {

namespace {

using platform::Failure;
using platform::FailureCode;

// The screen as Windows 95 shows it, in units where a stored pixel is 5 wide and 3 tall.
constexpr double pixelWidthUnits = 5;
constexpr double pixelHeightUnits = 3;

// Enough for any photograph; a file claiming more is refused before anything is allocated.
constexpr int allocationLimitMegabytes = 512;
constexpr std::int64_t largestClaimedPixels = std::int64_t{1} << 30;
// The limit also bounds what the resampler holds for a long, thin picture, whose every row is
// kept at the screen's width.
bool withinLongestSide(const QSize& size) {
    return size.width() <= platform::bitmap::longestSide && size.height() <= platform::bitmap::longestSide;
}

// Reduced decoding keeps at least this many decoded pixels for each stored one along each axis,
// so that the filter below, not the decoder's block averaging, shapes the result.
constexpr double decodedPixelsPerStoredPixel = 1.5;

constexpr int lanczosLobes = 3;
// A large reduction first averages whole blocks of source pixels, which is exact and cheap, and
// leaves the filter at least this many pixels for each stored one: its support, and so its cost,
// then stays small however large the picture.
constexpr double filteredPixelsPerStoredPixel = 2;
// Below about this many source pixels a band costs less than starting a thread for it.
constexpr std::int64_t pixelsPerBand = 500'000;
constexpr int maximumBands = 4;

// Speed 8 skips the refining passes: on photographs about 2 dB of PSNR below the default (still
// over 1 dB above ImageMagick's palette, see bench/mklogo) for a quarter of the time.
constexpr int quantisationSpeed = 8;

[[noreturn]] void refuse(const std::string& path, const QString& reason) {
    throw Failure(FailureCode::PathFileAccess, path,
                  "cannot be read as a picture: " + reason.toStdString());
}

// ---- Geometry -----------------------------------------------------------------------------

struct Placement {
    double sourceLeft, sourceTop, sourceWidth, sourceHeight;  // in source pixels
    int left, top, width, height;                             // in stored pixels
};

Placement place(int sourceWidth, int sourceHeight, Fit fit, int frameHeight) {
    const double frameUnitsWide = logoWidth * pixelWidthUnits;
    const double frameUnitsHigh = frameHeight * pixelHeightUnits;
    const double w = sourceWidth;
    const double h = sourceHeight;
    if (fit == Fit::Stretch) return {0, 0, w, h, 0, 0, logoWidth, frameHeight};
    if (fit == Fit::Cover) {
        const double unitsPerSourcePixel = std::max(frameUnitsWide / w, frameUnitsHigh / h);
        const double shownWidth = frameUnitsWide / unitsPerSourcePixel;
        const double shownHeight = frameUnitsHigh / unitsPerSourcePixel;
        return {(w - shownWidth) / 2, (h - shownHeight) / 2, shownWidth, shownHeight, 0, 0, logoWidth,
                frameHeight};
    }
    const double unitsPerSourcePixel = std::min(frameUnitsWide / w, frameUnitsHigh / h);
    const int width =
        std::clamp(static_cast<int>(std::lround(w * unitsPerSourcePixel / pixelWidthUnits)), 1, logoWidth);
    const int height = std::clamp(
        static_cast<int>(std::lround(h * unitsPerSourcePixel / pixelHeightUnits)), 1, frameHeight);
    return {0, 0, w, h, (logoWidth - width) / 2, (frameHeight - height) / 2, width, height};
}

// ---- Reading ------------------------------------------------------------------------------

// JPEG decodes at 1/2, 1/4 or 1/8 of its size for a fraction of the work; asking for exactly
// such a size keeps Qt from scaling it again afterwards.
void reduceJpegDecoding(QImageReader& reader, QSize claimed, Fit fit, int frameHeight) {
    if (reader.format() != "jpeg" || (reader.transformation() & QImageIOHandler::TransformationRotate90))
        return;
    const Placement at = place(claimed.width(), claimed.height(), fit, frameHeight);
    const double spare =
        std::min(at.sourceWidth / at.width, at.sourceHeight / at.height) / decodedPixelsPerStoredPixel;
    int denominator = 8;
    while (denominator > 1 && denominator > spare) denominator /= 2;
    if (denominator == 1) return;
    reader.setScaledSize(QSize((claimed.width() + denominator - 1) / denominator,
                               (claimed.height() + denominator - 1) / denominator));
}

// The formats known by their first bytes. Naming the format spares Qt from loading and asking
// every image plugin, which costs more than decoding a small picture; any other file is left to
// Qt's detection from its content.
QByteArray formatBySignature(QIODevice& file) {
    struct Signature {
        QByteArrayView bytes;
        const char* format;
    };
    static constexpr Signature signatures[] = {
        {"\x89PNG\r\n\x1a\n", "png"}, {"\xff\xd8\xff", "jpeg"}, {"BM", "bmp"}, {"GIF8", "gif"}};
    const QByteArray start = file.peek(8);
    for (const Signature& signature : signatures)
        if (start.startsWith(signature.bytes)) return signature.format;
    return {};
}

// Mapped where the file system allows, which spares copying it.
QByteArray wholeOf(QFile& file) {
    if (const uchar* mapped = file.map(0, file.size()))
        return QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), file.size());
    return file.readAll();
}

int frameHeightFor(const ConversionOptions& options) {
    return options.band ? logoHeight - bandHeight : logoHeight;
}

QImage readPicture(const std::string& typed, const ConversionOptions& options) {
    platform::files::length(typed);  // a missing file or a folder fails here with its own number
    QFile file(QString::fromStdString(platform::resolveDosPath(typed).string()));
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(file.error() == QFileDevice::PermissionsError ? FailureCode::PermissionDenied
                                                                    : FailureCode::PathFileAccess,
                      typed, file.errorString().toStdString());
    const QByteArray format = formatBySignature(file);
    if (format == "png") {
        if (std::optional<QImage> decoded =
                decodedTruecolourPng(wholeOf(file), std::int64_t{allocationLimitMegabytes} << 20))
            return *decoded;
        file.seek(0);
    }
    QImageReader reader(&file);
    if (!format.isEmpty()) {
        reader.setFormat(format);
        reader.setAutoDetectImageFormat(false);
    } else {
        reader.setDecideFormatFromContent(true);
    }
    reader.setAutoTransform(true);
    reader.setAllocationLimit(allocationLimitMegabytes);
    const QSize claimed = reader.size();
    if (claimed.isValid()) {
        if (std::int64_t{claimed.width()} * claimed.height() > largestClaimedPixels)
            refuse(typed,
                   QStringLiteral("it claims %1 x %2 pixels").arg(claimed.width()).arg(claimed.height()));
        if (!withinLongestSide(claimed))
            refuse(typed, QStringLiteral("it is larger than 32767 pixels on a side"));
        reduceJpegDecoding(reader, claimed, options.fit, frameHeightFor(options));
    }
    QImage image;
    if (!reader.read(&image)) refuse(typed, reader.errorString());
    if (image.isNull()) refuse(typed, QStringLiteral("no picture in it"));
    if (!withinLongestSide(image.size()))
        refuse(typed, QStringLiteral("it is larger than 32767 pixels on a side"));
    return image;
}

// The byte at offset 50 of a file that passes the logo length test.
std::uint8_t storedStartingEntry(const std::string& typed) {
    if (!passesLogoLengthTest(typed)) return 0;
    std::array<std::uint8_t, 1> entry{};
    platform::files::RawFile(typed, platform::files::RawFile::Mode::Read)
        .readAt(startingEntryOffset, entry);
    return entry[0];
}

bool isLogoShaped(const QImage& image) {
    return image.format() == QImage::Format_Indexed8 && image.width() == logoWidth &&
           image.height() == logoHeight && image.colorCount() <= 256;
}

LogoPicture keptAsItIs(const QImage& image) {
    LogoPicture picture;
    const QList<QRgb> table = image.colorTable();
    for (qsizetype i = 0; i < table.size(); ++i)
        picture.palette[std::size_t(i)] = {std::uint8_t(qRed(table[i])), std::uint8_t(qGreen(table[i])),
                                           std::uint8_t(qBlue(table[i]))};
    for (int y = 0; y < logoHeight; ++y)
        std::copy_n(image.constScanLine(y), logoWidth,
                    picture.pixels.begin() + std::ptrdiff_t{y} * logoWidth);
    return picture;
}

// ---- Linear light -------------------------------------------------------------------------

float linearFromSrgb(double value) {
    return static_cast<float>(value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4));
}

double srgbFromLinear(double value) {
    return value <= 0.0031308 ? value * 12.92 : 1.055 * std::pow(value, 1 / 2.4) - 0.055;
}

const std::array<float, 256>& linearOfByte() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> values{};
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = linearFromSrgb(double(i) / 255);
        return values;
    }();
    return table;
}

// Fine enough that the steep start of the sRGB curve loses no output level.
constexpr int encodingSteps = 1 << 14;

std::uint8_t byteOfLinear(float value) {
    static const std::vector<std::uint8_t> table = [] {
        std::vector<std::uint8_t> bytes(encodingSteps + 1);
        for (int i = 0; i <= encodingSteps; ++i)
            bytes[std::size_t(i)] =
                static_cast<std::uint8_t>(std::lround(255 * srgbFromLinear(double(i) / encodingSteps)));
        return bytes;
    }();
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    return table[std::size_t(std::lround(clamped * encodingSteps))];
}

struct Linear {
    float red = 0, green = 0, blue = 0, alpha = 0;  // premultiplied
};

Linear linearOf(QRgb colour) {
    const auto& table = linearOfByte();
    return {table[std::size_t(qRed(colour))], table[std::size_t(qGreen(colour))],
            table[std::size_t(qBlue(colour))], 1};
}

Rgb rgbOf(const Linear& colour) {
    return {byteOfLinear(colour.red), byteOfLinear(colour.green), byteOfLinear(colour.blue)};
}

Rgb rgbOf(QRgb colour) {
    return {std::uint8_t(qRed(colour)), std::uint8_t(qGreen(colour)), std::uint8_t(qBlue(colour))};
}

// ---- Resampling ---------------------------------------------------------------------------

double lanczos(double x) {
    if (x == 0) return 1;
    if (std::abs(x) >= lanczosLobes) return 0;
    const double px = std::numbers::pi * x;
    return lanczosLobes * std::sin(px) * std::sin(px / lanczosLobes) / (px * px);
}

// For each target pixel along one axis, the contiguous source pixels it draws on and their
// weights; the filter widens with the reduction so that it averages what it drops.
struct Taps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights;  // `maxCount` per target pixel
    int maxCount = 0;
};

Taps tapsFor(int sourceLength, double sourceStart, double sourceSpan, int targetLength) {
    const double scale = sourceSpan / targetLength;
    const double widening = std::max(scale, 1.0);
    const double support = lanczosLobes * widening;
    Taps taps;
    taps.maxCount = static_cast<int>(std::ceil(2 * support)) + 2;
    taps.first.resize(std::size_t(targetLength));
    taps.count.resize(std::size_t(targetLength));
    taps.weights.assign(std::size_t(targetLength) * std::size_t(taps.maxCount), 0.0f);
    for (int i = 0; i < targetLength; ++i) {
        const double centre = sourceStart + (i + 0.5) * scale;
        const int low = static_cast<int>(std::floor(centre - support));
        const int high = static_cast<int>(std::ceil(centre + support));
        const int first = std::clamp(low, 0, sourceLength - 1);
        const int last = std::clamp(high, 0, sourceLength - 1);
        float* weights = &taps.weights[std::size_t(i) * std::size_t(taps.maxCount)];
        double total = 0;
        for (int j = low; j <= high; ++j) {
            const double weight = lanczos((j + 0.5 - centre) / widening);
            weights[std::clamp(j, 0, sourceLength - 1) - first] += static_cast<float>(weight);
            total += weight;
        }
        for (int k = 0; k <= last - first; ++k) weights[k] = static_cast<float>(weights[k] / total);
        taps.first[std::size_t(i)] = first;
        taps.count[std::size_t(i)] = last - first + 1;
    }
    return taps;
}

Linear weightedSum(const Linear* pixels, std::ptrdiff_t stride, const float* weights, int count) {
    Linear sum;
    for (int k = 0; k < count; ++k) {
        const Linear& p = pixels[k * stride];
        sum.red += p.red * weights[k];
        sum.green += p.green * weights[k];
        sum.blue += p.blue * weights[k];
        sum.alpha += p.alpha * weights[k];
    }
    return sum;
}

// Between the byte table's entries the curve is taken as straight: for 16-bit samples that is
// well under a thousandth of a level off, and the table fills in a fraction of a millisecond.
const std::vector<float>& linearOfWord() {
    static const std::vector<float> table = [] {
        const auto& bytes = linearOfByte();
        std::vector<float> values(65536);
        for (std::size_t i = 0; i < values.size(); ++i) {
            const std::size_t step = i / 257;
            const std::size_t rest = i % 257;
            values[i] = rest == 0 ? bytes[step]
                                  : bytes[step] + (bytes[step + 1] - bytes[step]) * float(rest) / 257;
        }
        return values;
    }();
    return table;
}

void toLinearRow(const QRgb* pixels, int width, bool opaque, std::vector<Linear>& row) {
    const auto& table = linearOfByte();
    for (int x = 0; x < width; ++x) {
        const QRgb p = pixels[x];
        const float alpha = opaque ? 1 : float(qAlpha(p)) / 255;
        row[std::size_t(x)] = {table[std::size_t(qRed(p))] * alpha, table[std::size_t(qGreen(p))] * alpha,
                               table[std::size_t(qBlue(p))] * alpha, alpha};
    }
}

void toLinearRow(const QRgba64* pixels, int width, bool opaque, std::vector<Linear>& row) {
    const std::vector<float>& table = linearOfWord();
    for (int x = 0; x < width; ++x) {
        const QRgba64 p = pixels[x];
        const float alpha = opaque ? 1 : float(p.alpha()) / 65535;
        row[std::size_t(x)] = {table[p.red()] * alpha, table[p.green()] * alpha, table[p.blue()] * alpha,
                               alpha};
    }
}

// The formats read as they are; any other is converted to ARGB32 first.
bool readableAsIs(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_RGBX64 || format == QImage::Format_RGBA64;
}

void toLinearRow(const QImage& source, int y, std::vector<Linear>& row) {
    const bool opaque = !source.hasAlphaChannel();
    if (source.depth() == 64)
        toLinearRow(reinterpret_cast<const QRgba64*>(source.constScanLine(y)), source.width(), opaque,
                    row);
    else
        toLinearRow(reinterpret_cast<const QRgb*>(source.constScanLine(y)), source.width(), opaque, row);
}

void narrowInto(const std::vector<Linear>& row, const Taps& across, std::vector<Linear>& narrowed) {
    for (std::size_t x = 0; x < narrowed.size(); ++x)
        narrowed[x] = weightedSum(&row[std::size_t(across.first[x])], 1,
                                  &across.weights[x * std::size_t(across.maxCount)], across.count[x]);
}

// The source as the filter sees it: each pixel the average of a block of `across` x `down`
// source pixels (fewer at the right and bottom edges).
struct BoxReduction {
    int across = 1, down = 1;
    int width = 0, height = 0;
};

int boxFactor(double sourceSpan, int targetLength) {
    return std::max(1, static_cast<int>(sourceSpan / targetLength / filteredPixelsPerStoredPixel));
}

BoxReduction boxReductionFor(const QImage& source, const Placement& at) {
    BoxReduction box;
    box.across = boxFactor(at.sourceWidth, at.width);
    box.down = boxFactor(at.sourceHeight, at.height);
    box.width = (source.width() + box.across - 1) / box.across;
    box.height = (source.height() + box.down - 1) / box.down;
    return box;
}

// The buffers for one band of target rows: one source row, the same averaged in blocks, and
// that narrowed to the target width.
struct RowBuffers {
    std::vector<Linear> row;
    std::vector<Linear> reduced;
    std::vector<Linear> narrowed;
};

void addInto(Linear& sum, const Linear& p) {
    sum.red += p.red;
    sum.green += p.green;
    sum.blue += p.blue;
    sum.alpha += p.alpha;
}

// Row y of the box-reduced source, into `buffers.reduced`.
void toReducedRow(const QImage& source, const BoxReduction& box, int y, RowBuffers& buffers) {
    std::vector<Linear>& reduced = buffers.reduced;
    if (box.across == 1 && box.down == 1) {
        toLinearRow(source, y, reduced);
        return;
    }
    std::fill(reduced.begin(), reduced.end(), Linear{});
    const int firstRow = y * box.down;
    const int endRow = std::min(firstRow + box.down, source.height());
    for (int sy = firstRow; sy < endRow; ++sy) {
        toLinearRow(source, sy, buffers.row);
        for (int x = 0; x < source.width(); ++x)
            addInto(reduced[std::size_t(x / box.across)], buffers.row[std::size_t(x)]);
    }
    for (int x = 0; x < box.width; ++x) {
        const int columns = std::min(box.across, source.width() - x * box.across);
        const float share = 1.0f / float(columns * (endRow - firstRow));
        Linear& p = reduced[std::size_t(x)];
        p = {p.red * share, p.green * share, p.blue * share, p.alpha * share};
    }
}

// Separable: each source row that target rows [firstTarget, endTarget) draw on is reduced to the
// target width and added at once into those rows, so no more than one row is held at the
// source's height. Allocates nothing, so that it can run on a thread of its own.
void resampleBand(const QImage& source, const BoxReduction& box, const Taps& across, const Taps& down,
                  int firstTarget, int endTarget, RowBuffers& buffers,
                  std::vector<Linear>& result) noexcept {
    const std::size_t width = buffers.narrowed.size();
    const auto last = [&](int t) { return down.first[std::size_t(t)] + down.count[std::size_t(t)] - 1; };
    int drawing = firstTarget;  // the first target row still drawing on source row y
    for (int y = down.first[std::size_t(firstTarget)]; y <= last(endTarget - 1); ++y) {
        while (last(drawing) < y) ++drawing;
        toReducedRow(source, box, y, buffers);
        narrowInto(buffers.reduced, across, buffers.narrowed);
        for (int t = drawing; t < endTarget && down.first[std::size_t(t)] <= y; ++t) {
            const float weight = down.weights[std::size_t(t) * std::size_t(down.maxCount) +
                                              std::size_t(y - down.first[std::size_t(t)])];
            Linear* out = &result[std::size_t(t) * width];
            for (std::size_t x = 0; x < width; ++x) {
                out[x].red += buffers.narrowed[x].red * weight;
                out[x].green += buffers.narrowed[x].green * weight;
                out[x].blue += buffers.narrowed[x].blue * weight;
                out[x].alpha += buffers.narrowed[x].alpha * weight;
            }
        }
    }
}

// Bands of target rows on threads of their own for a large source; a band re-reads only the
// few source rows that it shares with the next.
int resamplingBands(const QImage& source, int targetHeight) {
    const auto threads = static_cast<int>(std::thread::hardware_concurrency());
    const auto large = static_cast<int>(std::int64_t{source.width()} * source.height() / pixelsPerBand);
    return std::clamp(std::min(threads, large), 1, std::min(maximumBands, targetHeight));
}

std::vector<Linear> resampled(const QImage& source, const Placement& at) {
    const BoxReduction box = boxReductionFor(source, at);
    const Taps across =
        tapsFor(box.width, at.sourceLeft / box.across, at.sourceWidth / box.across, at.width);
    const Taps down = tapsFor(box.height, at.sourceTop / box.down, at.sourceHeight / box.down, at.height);
    std::vector<Linear> result(std::size_t(at.width) * std::size_t(at.height));
    const int bands = resamplingBands(source, at.height);
    std::vector<RowBuffers> buffers(std::size_t(bands), {std::vector<Linear>(std::size_t(source.width())),
                                                         std::vector<Linear>(std::size_t(box.width)),
                                                         std::vector<Linear>(std::size_t(at.width))});
    const auto bandStart = [&](int band) { return at.height * band / bands; };
    std::vector<std::jthread> helpers;
    for (int band = 1; band < bands; ++band)
        helpers.emplace_back([&, band] {
            resampleBand(source, box, across, down, bandStart(band), bandStart(band + 1),
                         buffers[std::size_t(band)], result);
        });
    resampleBand(source, box, across, down, 0, bandStart(1), buffers[0], result);
    return result;
}

Linear over(const Linear& top, const Linear& background) {
    const float rest = std::clamp(1 - top.alpha, 0.0f, 1.0f);
    return {top.red + background.red * rest, top.green + background.green * rest,
            top.blue + background.blue * rest, 1};
}

// The picture's frame (the screen above any band) as sRGB bytes, red, green, blue, alpha.
std::vector<std::uint8_t> framePixels(const QImage& picture, const ConversionOptions& options) {
    const int frameHeight = frameHeightFor(options);
    const QImage source =
        readableAsIs(picture.format()) ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    const Placement at = place(source.width(), source.height(), options.fit, frameHeight);
    const std::vector<Linear> scaled = resampled(source, at);
    const Linear background = linearOf(options.background);
    const Rgb backgroundBytes = rgbOf(options.background);
    std::vector<std::uint8_t> rgba(std::size_t(logoWidth) * std::size_t(frameHeight) * 4);
    for (int y = 0; y < frameHeight; ++y) {
        for (int x = 0; x < logoWidth; ++x) {
            const int sx = x - at.left;
            const int sy = y - at.top;
            const bool inside = sx >= 0 && sy >= 0 && sx < at.width && sy < at.height;
            const Rgb colour = inside ? rgbOf(over(scaled[std::size_t(sy * at.width + sx)], background))
                                      : backgroundBytes;
            std::uint8_t* out = &rgba[(std::size_t(y) * logoWidth + std::size_t(x)) * 4];
            out[0] = colour.red;
            out[1] = colour.green;
            out[2] = colour.blue;
            out[3] = 255;
        }
    }
    return rgba;
}

// ---- Palette ------------------------------------------------------------------------------

struct LiqDeleter {
    void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
    void operator()(liq_image* image) const { liq_image_destroy(image); }
    void operator()(liq_result* result) const { liq_result_destroy(result); }
};
template <typename T>
using LiqPointer = std::unique_ptr<T, LiqDeleter>;

void check(liq_error error) {
    if (error == LIQ_OK) return;
    if (error == LIQ_OUT_OF_MEMORY) throw std::bad_alloc();
    throw std::runtime_error("libimagequant failed with error " + std::to_string(int(error)));
}

template <typename T>
LiqPointer<T> owned(T* made) {
    if (!made) throw std::bad_alloc();
    return LiqPointer<T>(made);
}

// The frame in at most `colours` entries from 0, written to the logo's first rows.
void quantise(std::vector<std::uint8_t>& rgba, int frameHeight, int colours, bool dither,
              LogoPicture& picture) {
#ifdef _OPENMP
    // libimagequant's helper threads spin while they wait: on a busy machine they cost far more
    // than they save on 128000 pixels.
    omp_set_num_threads(1);
#endif
    const auto attr = owned(liq_attr_create());
    check(liq_set_max_colors(attr.get(), colours));
    check(liq_set_speed(attr.get(), quantisationSpeed));
    const auto image = owned(liq_image_create_rgba(attr.get(), rgba.data(), logoWidth, frameHeight, 0));
    liq_result* made = nullptr;
    check(liq_image_quantize(image.get(), attr.get(), &made));
    const auto result = owned(made);
    check(liq_set_dithering_level(result.get(), dither ? 1.0f : 0.0f));
    check(liq_write_remapped_image(result.get(), image.get(), picture.pixels.data(),
                                   std::size_t(logoWidth) * std::size_t(frameHeight)));
    const liq_palette* palette = liq_get_palette(result.get());
    for (unsigned i = 0; i < palette->count; ++i)
        picture.palette[i] = {palette->entries[i].r, palette->entries[i].g, palette->entries[i].b};
}

// A single entry holds the frame's average, taken in linear light.
void averageInto(const std::vector<std::uint8_t>& rgba, LogoPicture& picture) {
    const auto& table = linearOfByte();
    double sums[3] = {0, 0, 0};
    const std::size_t count = rgba.size() / 4;
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t c = 0; c < 3; ++c) sums[c] += table[rgba[i * 4 + c]];
    const auto mean = [&](std::size_t c) { return static_cast<float>(sums[c] / double(count)); };
    picture.palette[0] = rgbOf(Linear{mean(0), mean(1), mean(2), 1});
}

// Column x shows entry S + x * (256 - S) / 320, so every entry of the run appears; the colours go
// from the first to the second and back along a cosine, so the run has no seam.
void paintBand(const CycledBand& band, LogoPicture& picture) {
    const int first = band.startingEntry;
    const int entries = 256 - first;
    const Linear from = linearOf(band.first);
    const Linear to = linearOf(band.second);
    for (int k = 0; k < entries; ++k) {
        const float lift = static_cast<float>((1 - std::cos(2 * std::numbers::pi * k / entries)) / 2);
        picture.palette[std::size_t(first + k)] = rgbOf(
            Linear{from.red + (to.red - from.red) * lift, from.green + (to.green - from.green) * lift,
                   from.blue + (to.blue - from.blue) * lift, 1});
    }
    for (int y = logoHeight - bandHeight; y < logoHeight; ++y)
        for (int x = 0; x < logoWidth; ++x)
            picture.pixels[std::size_t(y * logoWidth + x)] =
                static_cast<std::uint8_t>(first + x * entries / logoWidth);
    picture.startingEntry = band.startingEntry;
}

}  // namespace

LogoPicture convertImage(const QImage& image, const ConversionOptions& options) {
    if (options.band && options.band->startingEntry == 0)
        throw std::invalid_argument("the starting entry of a band is 1 to 255");
    if (!options.band && isLogoShaped(image)) return keptAsItIs(image);
    const int frameHeight = frameHeightFor(options);
    std::vector<std::uint8_t> rgba = framePixels(image, options);
    LogoPicture picture;
    const int colours = options.band ? options.band->startingEntry : 256;
    if (colours == 1)
        averageInto(rgba, picture);
    else
        quantise(rgba, frameHeight, colours, options.dither, picture);
    if (options.band) paintBand(*options.band, picture);
    return picture;
}

LogoPicture convertPicture(const QString& path, const ConversionOptions& options) {
    const std::string typed = path.toStdString();
    const QImage image = readPicture(typed, options);
    LogoPicture picture = convertImage(image, options);
    if (!options.band && isLogoShaped(image)) picture.startingEntry = storedStartingEntry(typed);
    return picture;
}

QImage toImage(const LogoPicture& picture) {
    QImage image(logoWidth, logoHeight, QImage::Format_Indexed8);
    QList<QRgb> table;
    table.reserve(256);
    for (const Rgb& colour : picture.palette) table.push_back(qRgb(colour.red, colour.green, colour.blue));
    image.setColorTable(table);
    for (int y = 0; y < logoHeight; ++y)
        std::copy_n(picture.pixels.begin() + std::ptrdiff_t{y} * logoWidth, logoWidth, image.scanLine(y));
    return image;
}

std::optional<Fit> fitNamed(QStringView name) {
    for (const Fit fit : {Fit::Contain, Fit::Cover, Fit::Stretch})
        if (name == nameOf(fit)) return fit;
    return std::nullopt;
}

QString nameOf(Fit fit) {
    switch (fit) {
    case Fit::Contain: return QStringLiteral("contain");
    case Fit::Cover: return QStringLiteral("cover");
    case Fit::Stretch: return QStringLiteral("stretch");
    }
    return {};
}

std::optional<QRgb> colourNamed(QStringView text) {
    if (text.size() != 7 || text.front() != u'#') return std::nullopt;
    bool ok = false;
    const uint value = text.mid(1).toUInt(&ok, 16);
    if (!ok || text.mid(1).startsWith(u'+') || text.mid(1).startsWith(u'-')) return std::nullopt;
    return qRgb(int(value >> 16) & 0xff, int(value >> 8) & 0xff, int(value) & 0xff);
}

QString nameOf(QRgb colour) {
    return QStringLiteral("#%1%2%3")
        .arg(qRed(colour), 2, 16, QLatin1Char('0'))
        .arg(qGreen(colour), 2, 16, QLatin1Char('0'))
        .arg(qBlue(colour), 2, 16, QLatin1Char('0'))
        .toUpper();
}

}  // namespace vantrel::logo
