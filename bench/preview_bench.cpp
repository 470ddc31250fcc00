// SPDX-License-Identifier: GPL-3.0-or-later
// Boot Preview from the click on View > Boot Preview to the first frame shown, and to the frame
// that shows the test disk's boot code done (its red screen), on QEMU's emulation (TCG). The
// window's timer runs on a virtual clock that the benchmark moves with the real one.
#include "BootDisks.h"

#include "platform/drives/DriveLinks.h"
#include "platform/settings/SettingsStore.h"
#include "platform/forms/Forms.h"
#include "platform/testing/FakeServices.h"
#include "vantrel/Windows.h"
#include "vantrel/preview/BootPreview.h"
#include "vantrel/shell/Form1.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using vantrel::preview::BootPreview;

class PreviewSession {
public:
    PreviewSession() : root_(freshFolder()) {
        fs::create_directories(root_ / "tmp");
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
        test_images::makeColourBootDisk(root_ / "win95.img");
        platform::linkDrive('c', root_ / "win95.img");
        auto store = platform::SettingsStore::forUser();
        store.write("Zephalon Software", "Vantrel 3 by Kestrand", "first", "false");
        store.write("Zephalon Software", "Boot Preview", "Accelerator", "tcg");
        vantrel::registerWindows(platform::forms());
        main_ = platform::forms().show<vantrel::shell::Form1>();
        emit main_->view->aboutToShow();
    }
    ~PreviewSession() {
        platform::forms().end();
        platform::testing::processDeferredDeletes();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    BootPreview* click() {
        main_->vboot->trigger();
        return platform::forms().find<BootPreview>();
    }

    // Turns the event loop, ticking the window's timer as the real clock passes, until `done`.
    void runUntil(const std::function<bool()>& done) {
        QElapsedTimer sinceTick;
        sinceTick.start();
        while (!done()) {
            if (!fakes_.messageBoxes.texts.empty())
                throw std::runtime_error(fakes_.messageBoxes.texts.front().toStdString());
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            if (sinceTick.elapsed() >= BootPreview::kRefreshMs) {
                fakes_.clock.advance(BootPreview::kRefreshMs);
                sinceTick.restart();
            }
        }
    }

    void close(BootPreview* preview) {
        preview->unload();
        platform::testing::processDeferredDeletes();
    }

private:
    // Taken before the first session points TMPDIR into its own folder.
    static fs::path freshFolder() {
        static const fs::path base = fs::temp_directory_path();
        static int sessions = 0;
        return base / ("preview_bench." + std::to_string(::getpid()) + "." + std::to_string(++sessions));
    }

    platform::testing::FakeServices fakes_;
    fs::path root_;
    vantrel::shell::Form1* main_ = nullptr;
};

bool showsRed(const BootPreview* preview) {
    const QImage& frame = preview->frame();
    return !frame.isNull() &&
           (frame.pixel(frame.width() / 2, frame.height() / 2) | 0xff000000) == test_images::kShownRed;
}

// The time from a click on Boot Preview until its frame shows what `shown` waits for.
template <typename Shown>
void timeClickUntil(benchmark::State& state, const Shown& shown) {
    PreviewSession session;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        BootPreview* preview = session.click();
        session.runUntil([&] { return shown(preview); });
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        session.close(preview);
    }
}

void BM_ClickToFirstFrame(benchmark::State& state) {
    timeClickUntil(state, [](const BootPreview* preview) { return !preview->frame().isNull(); });
}
BENCHMARK(BM_ClickToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ClickToBootCodeScreen(benchmark::State& state) { timeClickUntil(state, showsRed); }
BENCHMARK(BM_ClickToBootCodeScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
