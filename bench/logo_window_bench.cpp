// SPDX-License-Identifier: GPL-3.0-or-later
// The logo maker window on a 24-megapixel JPEG (6000 x 4000, made here): the time from an option
// change to the new preview, and the longest time the window's event loop was held meanwhile
// (the handler of the change itself, and any gap in a 2 ms heartbeat beyond its interval).
// Aims: the preview within 150 ms, no stall over 50 ms. The Qt platform is the environment's
// (offscreen unless set).
#include "platform/settings/SettingsStore.h"
#include "platform/forms/Forms.h"
#include "platform/testing/FakeServices.h"
#include "vantrel/Windows.h"
#include "vantrel/convert/LogoForm.h"
#include "vantrel/shell/Form1.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using vantrel::convert::LogoForm;

constexpr int kHeartbeatMs = 2;

// A photograph's worth of detail: gradients, a disc and grain, which JPEG cannot squeeze away.
QImage photoLike(int width, int height) {
    QImage photo(width, height, QImage::Format_RGB32);
    std::uint32_t grain = 12345;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < width; ++x) {
            grain = grain * 1664525u + 1013904223u;
            const int noise = int(grain >> 27) - 16;
            const int dx = x - width / 2;
            const int dy = y - height / 2;
            const bool disc = dx * dx + dy * dy < height * height / 9;
            const int red = disc ? 220 : 40 + 180 * x / width;
            const int green = disc ? 60 : 30 + 120 * y / height;
            const int blue = disc ? 40 : 200 - 150 * y / height;
            row[x] = qRgb(std::clamp(red + noise, 0, 255), std::clamp(green + noise, 0, 255),
                          std::clamp(blue + noise, 0, 255));
        }
    }
    return photo;
}

// A fresh user with the photo, and the maker window open on it, its first preview shown.
class MakerSession {
public:
    MakerSession()
        : root_(fs::temp_directory_path() / ("logo_window_bench." + std::to_string(::getpid()))) {
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        fs::create_directories(root_ / "data/vantrel/drive_c");
        platform::SettingsStore::forUser().write("Zephalon Software", "Vantrel 3 by Kestrand", "first",
                                                 "false");
        const fs::path photo = root_ / "photo.jpg";
        if (!photoLike(6000, 4000).save(QString::fromStdString(photo.string()), "jpeg", 90))
            throw std::runtime_error("the photo could not be written");
        vantrel::registerWindows(platform::forms());
        platform::forms().show<vantrel::shell::Form1>();
        photoBytes = double(fs::file_size(photo));
        form = platform::forms().show<LogoForm>();
        form->Src->setText(QString::fromStdString(photo.string()));
        pressEnterInSource();
        while (form->isConverting()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!form->Save->isEnabled()) throw std::runtime_error("the photo was not converted");
    }

    // Reads the photo again, as Enter in the picture field does.
    void pressEnterInSource() const {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(form->Src, &enter);
    }
    ~MakerSession() {
        platform::forms().end();
        platform::testing::processDeferredDeletes();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    LogoForm* form = nullptr;
    double photoBytes = 0;

private:
    fs::path root_;
};

struct Measured {
    double previewSeconds = 0;
    double longestStallSeconds = 0;
};

// The change as the user makes it, then the event loop turns until the preview is in.
Measured measure(LogoForm* form, const std::function<void()>& change) {
    QElapsedTimer clock;
    clock.start();
    change();
    Measured measured;
    measured.longestStallSeconds = double(clock.nsecsElapsed()) / 1e9;
    qint64 lastBeat = clock.nsecsElapsed();
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const double late = double(now - lastBeat) / 1e9 - kHeartbeatMs / 1e3;
        measured.longestStallSeconds = std::max(measured.longestStallSeconds, late);
        lastBeat = now;
    });
    heartbeat.start(kHeartbeatMs);
    while (form->isConverting()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The preview is shown once painted; the handler that made it and the paint held the loop
    // since the last beat.
    QCoreApplication::processEvents();
    const qint64 shown = clock.nsecsElapsed();
    measured.previewSeconds = double(shown) / 1e9;
    measured.longestStallSeconds =
        std::max(measured.longestStallSeconds, double(shown - lastBeat) / 1e9 - kHeartbeatMs / 1e3);
    return measured;
}

void report(benchmark::State& state, LogoForm* form, const std::function<void(int step)>& change) {
    double longestStall = 0;
    double longestPreview = 0;
    int step = 0;
    for (auto _ : state) {
        const Measured measured = measure(form, [&] { change(step++); });
        state.SetIterationTime(measured.previewSeconds);
        longestStall = std::max(longestStall, measured.longestStallSeconds);
        longestPreview = std::max(longestPreview, measured.previewSeconds);
    }
    state.counters["longest_stall_ms"] = longestStall * 1e3;
    state.counters["slowest_preview_ms"] = longestPreview * 1e3;
}

// A new fit places the kept picture again: scaling and palette.
void BM_FitChange(benchmark::State& state) {
    platform::testing::FakeServices fakes;
    MakerSession session;
    LogoForm* form = session.form;
    report(state, form,
           [form](int step) { (step % 2 == 0 ? form->FitCover : form->FitContain)->click(); });
}
BENCHMARK(BM_FitChange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Dithering on or off makes only the palette again.
void BM_DitherChange(benchmark::State& state) {
    platform::testing::FakeServices fakes;
    MakerSession session;
    LogoForm* form = session.form;
    report(state, form, [form](int) { form->Dither->click(); });
}
BENCHMARK(BM_DitherChange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Enter in the picture field: the photo read and decoded afresh, then placed and given its palette.
void BM_ReadSource(benchmark::State& state) {
    platform::testing::FakeServices fakes;
    MakerSession session;
    report(state, session.form, [&session](int) { session.pressEnterInSource(); });
    state.counters["photo_mb"] = session.photoBytes / 1e6;
}
BENCHMARK(BM_ReadSource)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
