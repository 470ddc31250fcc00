#include "vantrel/animation/aniForm2.h"

#include "platform/core/Failure.h"
#include "platform/core/Files.h"
#include "platform/core/TempFile.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Handlers.h"
#include "platform/forms/PictureLoader.h"
#include "platform/forms/Services.h"
#include "vantrel/animation/AniForm1.h"

#include <QImage>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <vector>

namespace vantrel::animation {

namespace {

using platform::files::RawFile;

constexpr int kIntervalMs = 70;

platform::FormDesign design() {
    return {
        .caption = QString(),  // set when the window loads
        .border = platform::Border::FixedToolWindow,
        .clientTwips = {8040, 6015},
        .minButton = false,
        .maxButton = false,
        .showInTaskbar = false,
    };
}

// Where each shown pixel samples the picture along one axis: at its centre.
std::vector<int> samplePositions(int pictureLength, int shownLength) {
    std::vector<int> positions(static_cast<std::size_t>(shownLength));
    for (int i = 0; i < shownLength; ++i)
        positions[std::size_t(i)] = (2 * i + 1) * pictureLength / (2 * shownLength);
    return positions;
}

// A nearest-pixel stretch that writes each shown pixel once; colourAt(line, x) is the colour of
// pixel x of one of the picture's scan lines.
template <typename ColourAt>
QImage stretched(const QImage& picture, const QSize& size, QImage::Format format,
                 ColourAt colourAt) {
    const int width = size.width();
    const std::vector<int> columns = samplePositions(picture.width(), width);
    const std::vector<int> rows = samplePositions(picture.height(), size.height());
    QImage shown(size, format);
    for (int y = 0; y < size.height(); ++y) {
        const uchar* line = picture.constScanLine(rows[std::size_t(y)]);
        auto* to = reinterpret_cast<QRgb*>(shown.scanLine(y));
        for (int x = 0; x < width; ++x) to[x] = colourAt(line, columns[std::size_t(x)]);
    }
    return shown;
}

// Indices beyond a short colour table show black, as Qt's own conversion shows them.
std::array<QRgb, 256> paletteOf(const QImage& picture) {
    std::array<QRgb, 256> palette;
    palette.fill(qRgb(0, 0, 0));
    const QList<QRgb> table = picture.colorTable();
    std::copy_n(table.cbegin(), std::min<qsizetype>(table.size(), 256), palette.begin());
    return palette;
}

// The picture as read, stretched once per tick to the size it is shown at, so that the repaint
// is a plain copy: the painter's own stretch costs more than the rest of the tick together.
// A 256-colour picture, as a logo bitmap is, is looked up and stretched in the same pass.
QPixmap shownAt(const QImage& picture, const QSize& size) {
    if (size.isEmpty()) return QPixmap::fromImage(picture);
    // Qt's conversion below shows an indexed picture without a colour table in grey.
    if (picture.format() == QImage::Format_Indexed8 && picture.colorCount() > 0 &&
        !picture.hasAlphaChannel()) {
        const std::array<QRgb, 256> palette = paletteOf(picture);
        const auto lookedUp = [&palette](const uchar* line, int x) { return palette[line[x]]; };
        return QPixmap::fromImage(stretched(picture, size, QImage::Format_RGB32, lookedUp));
    }
    const QImage colour = picture.convertToFormat(
        picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const auto asIs = [](const uchar* line, int x) {
        return reinterpret_cast<const QRgb*>(line)[x];
    };
    return QPixmap::fromImage(stretched(colour, size, colour.format(), asIs));
}

}  // namespace

aniForm2::aniForm2() : Form(design()) {
    Image1 = new platform::Image(client(), {0, 0, 8010, 6000});
    Timer1 = new platform::Timer(this, kIntervalMs);
    connectHandlers();
}

aniForm2::~aniForm2() { removeTemporaryFile(); }

void aniForm2::connectHandlers() {
    using platform::connectHandler;
    connectHandler(Timer1, &platform::Timer::tick, this, &aniForm2::Timer1_Timer);
    connectHandler(Image1, &platform::Image::Click, this, &aniForm2::Image1_Click);
}

// Everything is read from the animation maker here, and at no other time.
void aniForm2::Form_Load() {
    centre();
    temporaryFile_ = platform::createTempFile(platform::tempDirectory(), "Qyv");
    const AniForm1* maker = platform::forms().load<AniForm1>();
    setWindowTitle(maker->source() + QStringLiteral("  -  Click Image to Close"));
    startingEntry_ = maker->startingEntry();
    direction_ = maker->direction();
    copyToTemporaryFile(maker->source().toStdString());
    showTemporaryFile();
}

// The source is read once; its pixels go to the copy once and are never touched again.
void aniForm2::copyToTemporaryFile(const std::string& sourceDosPath) {
    std::vector<std::uint8_t> pixels(logo::logoLength - logo::headerBlockLength);
    {
        RawFile source(sourceDosPath, RawFile::Mode::Read);
        source.readAt(0, header_);
        source.readAt(logo::headerBlockLength, pixels);
    }
    RawFile copy(temporaryFile_, RawFile::Mode::ReadWrite);
    copy.writeAt(0, header_);
    copy.writeAt(logo::headerBlockLength, pixels);
}

void aniForm2::showTemporaryFile() {
    const QString file = QString::fromStdString(temporaryFile_.string());
    Image1->setPicture(shownAt(platform::loadImage(file), Image1->size()));
}

void aniForm2::Rotate() {
    rotateCycledRun(header_, startingEntry_, direction_);
    RawFile(temporaryFile_, RawFile::Mode::ReadWrite).writeAt(0, header_);
    showTemporaryFile();
}

void aniForm2::Timer1_Timer() {
    try {
        Rotate();
    } catch (const platform::Failure& failure) {
        stopAnimation(failure);
    }
}

// Said once: the timer stops before the message, whose wait would let further ticks through.
void aniForm2::stopAnimation(const platform::Failure& failure) {
    Timer1->setEnabled(false);
    platform::messageBox(
        QStringLiteral("The animation has stopped: its copy of the picture can no longer be "
                       "written or read.\n\n%1")
            .arg(QString::fromStdString(failure.description())));
}

void aniForm2::Image1_Click() {
    removeTemporaryFile();
    unload();
}

// The file is the viewer's own; one that is already gone leaves nothing to do.
void aniForm2::removeTemporaryFile() noexcept {
    if (temporaryFile_.empty()) return;
    ::unlink(temporaryFile_.c_str());
    temporaryFile_.clear();
}

}  // namespace vantrel::animation
