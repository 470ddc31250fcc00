// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/animation/aniForm2.h"

#include "platform/base/Failure.h"
#include "platform/files/Files.h"
#include "platform/files/TempFile.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Handlers.h"
#include "platform/forms/Services.h"
#include "vantrel/animation/AniForm1.h"
#include "vantrel/animation/ShownPicture.h"
#include "vantrel/logo/reading/PictureReading.h"

namespace vantrel::animation {

namespace {

using platform::files::RawFile;

// Plays the palette animation of a logo file by rewriting only the header block of a temporary
// copy and decoding the whole copy again for each step. Form_Load must run first: it sets the
// temporary path, the rotation settings and header_, on which Rotate depends. From then on header_
// is the running state, turned in memory and written out but not read back, so each step builds on
// the one before. A platform::Failure during a tick stops the timer and leaves the window open.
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

}  // namespace

aniForm2::aniForm2() : Form(design()) {
    Image1 = new platform::Image(client(), {0, 0, 8010, 6000});
    Image1->setAccessibleName(QStringLiteral("Animation of the source file, click to close"));
    Timer1 = new platform::Timer(this, kIntervalMs);
    // Comes last because it connects to both Image1 and Timer1.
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
    // Kept in the member before anything else can throw, so that the destructor knows which file
    // to remove.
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
    // Sized to what follows the header block, up to logoLength in all.
    std::vector<std::uint8_t> pixels(logo::logoLength - logo::headerBlockLength);
    {
        // The inner block ends this RawFile before the copy is opened, so the two files are not
        // held open together.
        RawFile source(sourceDosPath, RawFile::Mode::Read);
        source.readAt(0, header_);
        source.readAt(logo::headerBlockLength, pixels);
    }
    RawFile copy(temporaryFile_, RawFile::Mode::ReadWrite);
    copy.writeAt(0, header_);
    copy.writeAt(logo::headerBlockLength, pixels);
}

// Read whole: its palette is what the animation turns.
void aniForm2::showTemporaryFile() {
    const QImage copy = logo::readPicture(temporaryFile_.string(), [](QSize) { return 1.0; });
    Image1->setPicture(QPixmap::fromImage(shownAt(copy, Image1->size())));
}

void aniForm2::Rotate() {
    // Turned before it is written: if the write throws, header_ is one step ahead of the file.
    rotateCycledRun(header_, startingEntry_, direction_);
    // The unnamed RawFile is gone at the end of this statement, before showTemporaryFile opens the
    // same path to read it.
    RawFile(temporaryFile_, RawFile::Mode::ReadWrite).writeAt(0, header_);
    showTemporaryFile();
}

void aniForm2::Timer1_Timer() {
    try {
        // Only platform::Failure is handled here; any other exception leaves this method.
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

void aniForm2::removeTemporaryFile() noexcept {
    // An empty path means that no file was made or that it has already been removed.
    if (temporaryFile_.empty()) return;
    platform::removeTempFile(temporaryFile_);
    // Clearing the path turns the destructor's call after a click into a no-op.
    temporaryFile_.clear();
}

}  // namespace vantrel::animation
