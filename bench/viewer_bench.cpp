// SPDX-License-Identifier: GPL-3.0-or-later
// The test viewer's tick (palette rotation, header write into the temporary file, reload of the
// picture, repaint request), with the artwork's startup logo. Run without arguments for the
// benchmarks (virtual clock: only the benchmark calls Rotate); with --cpu-share[=SECONDS] it shows
// the viewer on the real clock for that long (10 s) and reports the process's CPU time and the
// spread of the tick intervals. The Qt platform is the environment's (offscreen unless set).
#include "platform/settings/SettingsStore.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Services.h"
#include "platform/testing/FakeServices.h"
#include "vantrel/Windows.h"
#include "vantrel/animation/AniForm1.h"
#include "vantrel/animation/PaletteRotation.h"
#include "vantrel/animation/aniForm2.h"
#include "vantrel/shell/Form1.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vantrel::animation::aniForm2;

// A fresh user in a folder of its own, the startup logo on its C: drive, and the viewer opened
// through the animation maker's Test as the user opens it.
class ViewerSession {
public:
    ViewerSession() : root_(freshFolder()) {
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
        fs::create_directories(root_ / "tmp");
        fs::create_directories(root_ / "data/vantrel/drive_c");
        fs::copy_file(VANTREL_ARTWORK_STARTUP, root_ / "data/vantrel/drive_c/97st.bmp");
        platform::SettingsStore::forUser().write("Zephalon Software", "Vantrel 3 by Kestrand", "first",
                                                 "false");

        vantrel::registerWindows(platform::forms());
        platform::forms().show<vantrel::shell::Form1>();
        auto* maker = platform::forms().show<vantrel::animation::AniForm1>();
        maker->Src->setText(QStringLiteral("c:\\97st.bmp"));
        maker->Command4->click();
        viewer = platform::forms().find<aniForm2>();
        if (!viewer) throw std::runtime_error("the viewer did not open");
        QCoreApplication::processEvents();  // shown and exposed, its first paint done
    }
    ~ViewerSession() {
        platform::forms().end();
        platform::testing::processDeferredDeletes();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    aniForm2* viewer = nullptr;

private:
    // Taken before the first session points TMPDIR into its own folder.
    static fs::path freshFolder() {
        static const fs::path base = fs::temp_directory_path();
        static int sessions = 0;
        return base / ("viewer_bench." + std::to_string(::getpid()) + "." + std::to_string(++sessions));
    }

    fs::path root_;
};

void BM_PaletteRotation(benchmark::State& state) {
    std::array<std::uint8_t, vantrel::logo::headerBlockLength> header{};
    for (auto _ : state) {
        vantrel::animation::rotateCycledRun(header, 236, vantrel::animation::CycleDirection::Forward);
        benchmark::DoNotOptimize(header.data());
    }
}
BENCHMARK(BM_PaletteRotation);

void BM_RotateTick(benchmark::State& state) {
    platform::testing::FakeServices fakes;
    ViewerSession session;
    for (auto _ : state) session.viewer->Rotate();
}
BENCHMARK(BM_RotateTick)->Unit(benchmark::kMicrosecond);

// The same with the repaint done at once, as the event loop would do it after the tick.
void BM_RotateTickAndPaint(benchmark::State& state) {
    platform::testing::FakeServices fakes;
    ViewerSession session;
    for (auto _ : state) {
        session.viewer->Rotate();
        session.viewer->Image1->repaint();
    }
}
BENCHMARK(BM_RotateTickAndPaint)->Unit(benchmark::kMicrosecond);

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * double(values.size() - 1))];
}

int measureCpuShare(QApplication& app, int seconds) {
    platform::installDesktopServices();
    ViewerSession session;
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> ticks;
    QObject::connect(session.viewer->Timer1, &platform::Timer::tick,
                     [&] { ticks.push_back(Clock::now()); });

    const double cpuBefore = cpuSeconds();
    const Clock::time_point start = Clock::now();
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &app, [] { QCoreApplication::exit(0); });
    app.exec();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = cpuSeconds() - cpuBefore;

    std::vector<double> intervals;
    for (std::size_t i = 1; i < ticks.size(); ++i)
        intervals.push_back(std::chrono::duration<double, std::milli>(ticks[i] - ticks[i - 1]).count());
    if (intervals.empty()) {
        std::fprintf(stderr, "no ticks\n");
        return 1;
    }
    const double mean =
        std::accumulate(intervals.begin(), intervals.end(), 0.0) / double(intervals.size());
    double variance = 0;
    for (const double interval : intervals) variance += (interval - mean) * (interval - mean);
    const double deviation = std::sqrt(variance / double(intervals.size()));
    std::printf("platform %s: %zu ticks in %.2f s wall, CPU %.3f s = %.2f%% of one core, %.3f ms a tick\n",
                qPrintable(QGuiApplication::platformName()), ticks.size(), wall, cpu, 100 * cpu / wall,
                1000 * cpu / double(ticks.size()));
    std::printf("tick interval ms: mean %.2f, sd %.2f, min %.2f, p50 %.2f, p99 %.2f, max %.2f\n", mean,
                deviation, *std::min_element(intervals.begin(), intervals.end()),
                percentile(intervals, 0.5), percentile(intervals, 0.99),
                *std::max_element(intervals.begin(), intervals.end()));
    return 0;
}

std::optional<int> cpuShareSeconds(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--cpu-share") return 10;
        if (argument.starts_with("--cpu-share=")) return std::stoi(argument.substr(12));
    }
    return std::nullopt;
}

}  // namespace

// A failure ends the benchmark with the standard library's message.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const std::optional<int> seconds = cpuShareSeconds(argc, argv))
        return measureCpuShare(app, *seconds);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
