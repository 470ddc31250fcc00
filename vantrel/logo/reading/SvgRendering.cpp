// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/reading/SvgRendering.h"

#include "vantrel/logo/reading/SvgModuleAbi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <algorithm>
#include <cmath>
#include <string>

namespace vantrel::logo {

namespace {

// The spare reduction is the source's pixels for each stored one, over 1.5; the resampler's best
// input is about two rendered pixels for each stored one along each axis.
constexpr double renderedPixelsPerStoredPixel = 2;
constexpr double sparePerStoredPixel = 1.5;
// Bounds a drawing whose own size is a dot or a continent.
constexpr int longestRenderedSide = 4096;
// A drawing that gives no size of its own is taken as this square.
constexpr double unsizedSide = 1000;

// The module lies beside the program (the build's bin/, the installation's libexec/vantrel); for
// mklogo in bin/, in the installation's helper folder; for the build's tests and benchmarks, in
// its bin/; for the copy of the program on drive C:, where the package put it.
QString modulePath() {
    const QDir programs(QCoreApplication::applicationDirPath());
    const QString name = QStringLiteral("vantrel-svg.so");
    for (const char* folder : {".", "../libexec/vantrel", "../bin", VANTREL_PACKAGED_HELPERS}) {
        QString path = QDir::cleanPath(programs.filePath(QLatin1String(folder) + u'/' + name));
        if (QFileInfo(path).isFile()) return path;
    }
    return programs.filePath(name);
}

struct Module {
    const VantrelSvgCalls* calls = nullptr;
    std::string problem;  // why it could not be had
};

Module loadModule() {
    static QLibrary library(modulePath());  // stays loaded
    Module module;
    if (!library.load()) {
        module.problem = "the SVG module cannot be loaded: " + library.errorString().toStdString();
        return module;
    }
    const auto entry = reinterpret_cast<VantrelSvgEntry>(library.resolve(VANTREL_SVG_ENTRY));
    module.calls = entry ? entry() : nullptr;
    if (!module.calls)
        module.problem = library.fileName().toStdString() + " is not the SVG module of this program";
    return module;
}

// Loaded when the first drawing is read, by whichever thread reads it.
const VantrelSvgCalls& svg() {
    static const Module module = loadModule();
    if (!module.calls) throw DamagedSvg(module.problem);
    return *module.calls;
}

[[noreturn]] void throwDamaged(char* error) {
    const std::string words = error ? error : "librsvg gives no reason";
    svg().freeText(error);
    throw DamagedSvg(words);
}

// The size the drawing claims, in whole pixels a QSize holds.
QSize claimedSize(QSizeF drawn) {
    const auto side = [](double length) { return int(std::clamp(std::round(length), 1.0, 1e9)); };
    return {side(drawn.width()), side(drawn.height())};
}

}  // namespace

struct SvgDrawing::Handle {
    VantrelSvgDrawing* drawing = nullptr;
    ~Handle() {
        if (drawing) svg().release(drawing);
    }
};

bool looksLikeSvg(const QByteArray& bytes) {
    if (bytes.startsWith("\x1f\x8b")) return true;  // gzip: SVGZ, which librsvg reads as it stands
    const QByteArray start = bytes.left(4096).trimmed();
    const QByteArray text = start.startsWith("\xef\xbb\xbf") ? start.mid(3) : start;
    return (text.startsWith("<?xml") || text.startsWith("<svg") || text.startsWith("<!DOCTYPE svg") ||
            text.startsWith("<!--")) &&
           start.contains("<svg");
}

SvgDrawing::SvgDrawing(const QByteArray& bytes) : handle_(std::make_unique<Handle>()) {
    char* error = nullptr;
    handle_->drawing = svg().read(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                  static_cast<unsigned long>(bytes.size()), &error);
    if (!handle_->drawing) throwDamaged(error);
}

SvgDrawing::~SvgDrawing() = default;

QSize SvgDrawing::renderingSize(const SpareReduction& spare) const {
    double width = 0, height = 0;
    svg().size(handle_->drawing, unsizedSide, &width, &height);
    const QSizeF drawn(width, height);
    const double reduction = std::max(spare(claimedSize(drawn)), 1e-6);
    double scale = renderedPixelsPerStoredPixel / (reduction * sparePerStoredPixel);
    scale = std::min(scale, longestRenderedSide / std::max(drawn.width(), drawn.height()));
    const auto side = [scale](double length) {
        return std::clamp(int(std::lround(length * scale)), 1, longestRenderedSide);
    };
    return {side(drawn.width()), side(drawn.height())};
}

// cairo's ARGB32 is Qt's premultiplied ARGB32, word for word: librsvg draws into the picture.
QImage SvgDrawing::rendered(QSize size) const {
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) throw DamagedSvg("there is no memory to draw it");
    picture.fill(Qt::transparent);
    char* error = nullptr;
    if (!svg().draw(handle_->drawing, picture.bits(), size.width(), size.height(),
                    int(picture.bytesPerLine()), &error))
        throwDamaged(error);
    return picture.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace vantrel::logo
