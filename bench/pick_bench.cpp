// SPDX-License-Identifier: GPL-3.0-or-later
// Memory held per pick: a picture chosen through File > Open with the real dialog module (Qt's
// file dialog, driven from inside its modal loop) and the real message boxes 500 times, beside
// 500 restores of the startup screen, which open no dialog. Reports the resident memory that the
// first step takes and that each later one leaves behind (kB). Run it on the platform to measure
// (QT_QPA_PLATFORM=xcb in an X server; offscreen unless set). Then the time from a 50-megapixel
// PNG's selection to its preview drawn.
// The Qt platform is the environment's (offscreen unless set).
#include "platform/comdlg/ModuleFileDialogs.h"
#include "platform/settings/SettingsStore.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Services.h"
#include "platform/forms/Style.h"
#include "platform/testing/FakeServices.h"
#include "platform/forms/ImageControl.h"
#include "vantrel/Windows.h"
#include "vantrel/shell/Form1.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

double residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / 1024.0;
}

// A fresh user whose C: holds a logo and a small picture, and the main window on the real
// dialogs and message boxes.
class PickSession {
public:
    PickSession() : root_(fs::temp_directory_path() / ("pick_bench." + std::to_string(::getpid()))) {
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        const fs::path pictures = root_ / "data/vantrel/drive_c/pics";
        fs::create_directories(pictures);
        fs::copy_file(VANTREL_ARTWORK_STARTUP, pictures / "97st.bmp");
        QImage small(64, 48, QImage::Format_RGB32);
        small.fill(Qt::red);
        small.save(QString::fromStdString((pictures / "small.bmp").string()));
        pictures_ = {QString::fromStdString((pictures / "97st.bmp").string()),
                     QString::fromStdString((pictures / "small.bmp").string())};
        platform::SettingsStore::forUser().write("Zephalon Software", "Vantrel 3 by Kestrand", "first",
                                                 "false");
        platform::installDesktopServices();
        platform::services().fileDialogs = &dialogs_;
        vantrel::registerWindows(platform::forms());
        main = platform::forms().show<vantrel::shell::Form1>();
        QCoreApplication::processEvents();
    }
    ~PickSession() {
        platform::forms().end();
        platform::testing::processDeferredDeletes();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // File > Open, a path typed into the name field, Enter; the logo and the small picture take
    // turns, and the small one's size warning is answered.
    void pick() {
        const QString chosen = pictures_[picks_++ % 2];
        bool typed = false;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                box->accept();
                return;
            }
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog || typed) return;
            typed = true;
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(chosen);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        driver.start(0);
        main->Openf->trigger();
    }

    // Restore Startup with a startup screen in place, so that no message is shown.
    void restoreStartup() {
        fs::copy_file(VANTREL_ARTWORK_STARTUP, root_ / "data/vantrel/drive_c/logo.sys",
                      fs::copy_options::overwrite_existing);
        main->Command2->click();
    }

    vantrel::shell::Form1* main = nullptr;

private:
    fs::path root_;
    QStringList pictures_;
    int picks_ = 0;
    platform::ModuleFileDialogs dialogs_{QStringLiteral(VANTREL_BIN_DIR "/comdlg32.ocx")};
};

// The first step loads what stays loaded (the module, Qt's dialog code, icons and fonts); the
// steps after the warm-up show what each one keeps.
template <typename Step>
void measure(benchmark::State& state, Step step) {
    PickSession session;
    const double start = residentKilobytes();
    step(session);
    const double afterFirst = residentKilobytes();
    for (int warmUp = 1; warmUp < 20; ++warmUp) step(session);
    const double before = residentKilobytes();
    for (auto _ : state) step(session);
    state.counters["first_step_kB"] = afterFirst - start;
    state.counters["kB_held_per_step"] = (residentKilobytes() - before) / double(state.iterations());
    state.counters["resident_MB"] = residentKilobytes() / 1024.0;
}

void BM_PickThroughTheOpenDialog(benchmark::State& state) {
    measure(state, [](PickSession& session) { session.pick(); });
}
BENCHMARK(BM_PickThroughTheOpenDialog)->Iterations(500)->Unit(benchmark::kMillisecond);

void BM_RestoreStartup(benchmark::State& state) {
    measure(state, [](PickSession& session) { session.restoreStartup(); });
}
BENCHMARK(BM_RestoreStartup)->Iterations(500)->Unit(benchmark::kMillisecond);

// A photo-like 8-bit RGBA wallpaper of 8192 x 6144 pixels (50 megapixels), in two files that
// take turns, so that each selection is a new one; the size warning goes to the fakes.
class LargePngSession {
public:
    LargePngSession()
        : root_(fs::temp_directory_path() / ("pick_bench.png." + std::to_string(::getpid()))) {
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        fs::create_directories(root_);
        QImage wallpaper(8192, 6144, QImage::Format_ARGB32);
        QPainter painter(&wallpaper);
        QLinearGradient sky(0, 0, wallpaper.width(), wallpaper.height());
        sky.setColorAt(0, QColor(20, 60, 160));
        sky.setColorAt(1, QColor(250, 200, 120));
        painter.fillRect(wallpaper.rect(), sky);
        painter.end();
        QRandomGenerator noise(1995);
        for (int y = 0; y < wallpaper.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(wallpaper.scanLine(y));
            for (int x = 0; x < wallpaper.width(); ++x) row[x] ^= noise.generate() & 0x00070707;
        }
        for (const char* name : {"a.png", "b.png"}) {
            const QString file = QString::fromStdString((root_ / name).string());
            wallpaper.save(file, "PNG", 80);
            files_.push_back(file);
        }
        platform::SettingsStore::forUser().write("Zephalon Software", "Vantrel 3 by Kestrand", "first",
                                                 "false");
        vantrel::registerWindows(platform::forms());
        main = platform::forms().show<vantrel::shell::Form1>();
        QCoreApplication::processEvents();
    }
    ~LargePngSession() {
        platform::forms().end();
        platform::testing::processDeferredDeletes();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Selected, then the preview drawn as the window would draw it.
    void selectAndDraw() {
        main->selectPath(files_[selections_++ % 2]);
        if (!fakes_.messageBoxes.texts.empty() &&
            !fakes_.messageBoxes.texts.back().startsWith(QStringLiteral("Warning")))
            throw std::runtime_error(fakes_.messageBoxes.texts.back().toStdString());
        fakes_.messageBoxes.texts.clear();
        benchmark::DoNotOptimize(main->open->grab());
    }

    vantrel::shell::Form1* main = nullptr;

private:
    platform::testing::FakeServices fakes_;
    fs::path root_;
    QStringList files_;
    int selections_ = 0;
};

void BM_PreviewAFiftyMegapixelPng(benchmark::State& state) {
    LargePngSession session;
    session.selectAndDraw();
    for (auto _ : state) session.selectAndDraw();
}
BENCHMARK(BM_PreviewAFiftyMegapixelPng)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::applyClassicLook(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
