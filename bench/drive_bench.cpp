// SPDX-License-Identifier: GPL-3.0-or-later
// Change Startup and View Startup pressed in the main window, with drive C: on a folder, on a
// 64 MiB raw disk image with one FAT16 partition (the way 86Box makes them), on a qcow2 overlay
// of that disk (the way QEMU users keep it) and on the top of a chain of three, in one run. The steps of
// the image drive are measured alone too: finding the volume, one listing, the /proc scan of the write
// lock, and a whole replace of LOGO.SYS; for the overlay, the daemon's start, its export mounted, the
// replace on the raw view and the unmount. The Qt platform is the environment's (offscreen unless set). A
// full-size volume (2 GiB of FAT32 holding 20000 files in 1000 folders) times the check of the
// chains that a write frees, alone and within a replace.
#include "platform/fat/ChainCheck.h"
#include "platform/process/ChildProgram.h"
#include "platform/image/DiskImage.h"
#include "platform/image/VolumeLocator.h"
#include "platform/drives/DriveLinks.h"
#include "platform/image/ImageBytes.h"
#include "platform/image/ExportRegistry.h"
#include "platform/image/ImageExport.h"
#include "platform/image/ImageLock.h"
#include "platform/image/ImageVolume.h"
#include "platform/settings/SettingsStore.h"
#include "platform/forms/Forms.h"
#include "platform/testing/FakeServices.h"
#include "vantrel/Windows.h"
#include "vantrel/shell/Form1.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kFirstSector = 63;
constexpr std::uint32_t kVolumeSectors = 131072 - kFirstSector;  // 64 MiB in all

void run(std::vector<std::string> arguments) {
    const platform::ChildResult result = platform::runChild(
        {arguments, {"HOME=/nonexistent", "MTOOLSRC=/dev/null", "MTOOLS_SKIP_CHECK=1"}, {}});
    if (!result.succeeded()) throw std::runtime_error(arguments.front() + ": " + result.errors);
}

void putLe32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

// A 320 x 400 logo of one colour: 8 bits, 256 palette entries, 129078 bytes.
std::string logoBitmap() {
    std::string bitmap(54 + 1024, '\0');
    bitmap[0] = 'B';
    bitmap[1] = 'M';
    putLe32(bitmap, 2, 54 + 1024 + 128000);
    putLe32(bitmap, 10, 54 + 1024);
    putLe32(bitmap, 14, 40);
    putLe32(bitmap, 18, 320);
    putLe32(bitmap, 22, 400);
    bitmap[26] = 1;
    bitmap[28] = 8;
    putLe32(bitmap, 46, 256);
    for (std::size_t entry = 0; entry < 256; ++entry) bitmap[54 + 4 * entry + 2] = char(entry);
    bitmap += std::string(128000, '\x20');
    return bitmap;
}

void writeFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// A fresh user with the drives made; C: is linked to one of them by each benchmark. The window's
// timers and message boxes are the recording fakes', which live as long as the window.
class DriveSession {
public:
    DriveSession() : root_(fs::temp_directory_path() / ("drive_bench." + std::to_string(::getpid()))) {
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
        fs::create_directories(root_ / "tmp");
        writeFile(folder() / "windows" / "logow.sys", logoBitmap());
        writeFile(selection(), logoBitmap());
        makeImage();
        platform::SettingsStore::forUser().write("Zephalon Software", "Vantrel 3 by Kestrand", "first",
                                                 "false");
        vantrel::registerWindows(platform::forms());
        main = platform::forms().show<vantrel::shell::Form1>();
        main->Label1->setCaption(QString::fromStdString(selection().string()));
    }
    ~DriveSession() {
        platform::forms().end();
        platform::testing::processDeferredDeletes();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path folder() const { return root_ / "win95"; }
    fs::path image() const { return root_ / "win95.img"; }
    fs::path overlay() const { return root_ / "win95.qcow2"; }
    fs::path chainTop() const { return root_ / "top.qcow2"; }  // three overlays over the base
    fs::path selection() const { return root_ / "my logo.bmp"; }

    void pressChangeStartup() {
        main->chstart->setEnabled(true);
        main->chstart->click();
    }

    // What the window said, then forgotten: empty when it said nothing.
    std::string takeMessage() {
        std::string said;
        if (!fakes.messageBoxes.texts.empty()) said = fakes.messageBoxes.texts.front().toStdString();
        fakes.messageBoxes.texts.clear();
        return said;
    }

    platform::testing::FakeServices fakes;
    vantrel::shell::Form1* main = nullptr;

private:
    void makeImage() {
        std::ofstream(image(), std::ios::binary).close();
        fs::resize_file(image(), std::uint64_t{kFirstSector + kVolumeSectors} * 512);
        std::string mbr(512, '\0');
        mbr[446] = char(0x80);
        mbr[446 + 4] = 0x06;
        putLe32(mbr, 446 + 8, kFirstSector);
        putLe32(mbr, 446 + 12, kVolumeSectors);
        mbr[510] = char(0x55);
        mbr[511] = char(0xAA);
        std::fstream(image(), std::ios::in | std::ios::out | std::ios::binary).write(mbr.data(), 512);
        run({"mkfs.fat", "-F", "16", "--offset=" + std::to_string(kFirstSector), "-I", image().string(),
             std::to_string(kVolumeSectors / 2)});
        const std::string volume = image().string() + "@@" + std::to_string(kFirstSector * 512);
        run({"mmd", "-i", volume, "::WINDOWS"});
        run({"mcopy", "-i", volume, (folder() / "windows" / "logow.sys").string(), "::WINDOWS/LOGOW.SYS"});
        const fs::path base = root_ / "base.qcow2";
        run({"qemu-img", "convert", "-O", "qcow2", image().string(), base.string()});
        run({"qemu-img", "create", "-q", "-f", "qcow2", "-F", "qcow2", "-b", base.string(),
             overlay().string()});
        fs::path below = base;
        for (const char* level : {"middle1.qcow2", "middle2.qcow2", "top.qcow2"}) {
            run({"qemu-img", "create", "-q", "-f", "qcow2", "-F", "qcow2", "-b", below.string(),
                 (root_ / level).string()});
            below = root_ / level;
        }
    }

    fs::path root_;
};

// Made by the first benchmark that needs it, and ended with the application, whose window it holds.
DriveSession& session() {
    static std::unique_ptr<DriveSession> instance;
    if (!instance) {
        instance = std::make_unique<DriveSession>();
        qAddPostRoutine([] { instance.reset(); });
    }
    return *instance;
}

// 0: the folder, 1: the raw image, 2: the qcow2 overlay, 3: the top of three qcow2 overlays.
void onDrive(std::int64_t drive) {
    const fs::path drives[] = {session().folder(), session().image(), session().overlay(),
                               session().chainTop()};
    platform::linkDrive('c', drives[drive]);
}

void BM_ChangeStartup(benchmark::State& state) {
    onDrive(state.range(0));
    for (auto _ : state) session().pressChangeStartup();
    if (const std::string said = session().takeMessage(); !said.empty()) state.SkipWithError(said.c_str());
}
BENCHMARK(BM_ChangeStartup)
    ->ArgName("drive")
    ->DenseRange(0, 3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_ViewStartup(benchmark::State& state) {
    onDrive(state.range(0));
    session().pressChangeStartup();
    for (auto _ : state) session().main->vstart->trigger();
    if (const std::string said = session().takeMessage(); !said.empty()) state.SkipWithError(said.c_str());
}
BENCHMARK(BM_ViewStartup)
    ->ArgName("drive")
    ->DenseRange(0, 3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Where the image drive's time goes.
void BM_LocateVolume(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::disk::locateVolume(session().image(), "c:\\"));
}
BENCHMARK(BM_LocateVolume)->Unit(benchmark::kMicrosecond);

void BM_OneListing(benchmark::State& state) {
    const platform::disk::VolumeLocation volume = platform::disk::locateVolume(session().image(), "c:\\");
    for (auto _ : state) platform::disk::ImageVolume(volume, "c:\\").list({});
}
BENCHMARK(BM_OneListing)->Unit(benchmark::kMillisecond);

void BM_WriteLock(benchmark::State& state) {
    for (auto _ : state) platform::disk::ImageWriteLock lock(session().image(), "c:\\");
}
BENCHMARK(BM_WriteLock)->Unit(benchmark::kMillisecond);

void BM_ReplaceLogo(benchmark::State& state) {
    const platform::disk::VolumeLocation volume = platform::disk::locateVolume(session().image(), "c:\\");
    const std::string logo = logoBitmap();
    const std::vector<std::uint8_t> content(logo.begin(), logo.end());
    for (auto _ : state) platform::disk::ImageVolume(volume, "c:\\").replace({"LOGO.SYS"}, content);
}
BENCHMARK(BM_ReplaceLogo)->UseRealTime()->Unit(benchmark::kMillisecond);

// The overlay's own steps: the daemon's start alone (it starts and quits), the export opened and
// mounted, LOGO.SYS replaced on the raw view, and the export closed and unmounted. What the
// children do is no time of this process's: the benchmarks that start them count real time, and
// those that pause for half of each round run a fixed number of rounds.
void BM_QemuDaemonStart(benchmark::State& state) {
    for (auto _ : state) run({"qemu-storage-daemon", "--version"});
}
BENCHMARK(BM_QemuDaemonStart)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ExportMounted(benchmark::State& state) {
    using platform::disk::RawExport;
    for (auto _ : state) {
        RawExport view(session().overlay(), platform::disk::ImageKind::Qcow2,
                       platform::disk::Access::Write, "c:\\");
        state.PauseTiming();
        view.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExportMounted)->Iterations(30)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReplaceLogoOnTheView(benchmark::State& state) {
    const platform::disk::VolumeLocation volume =
        platform::disk::locateVolume(session().overlay(), "c:\\");
    const std::string logo = logoBitmap();
    const std::vector<std::uint8_t> content(logo.begin(), logo.end());
    platform::disk::ExportSession exports;
    const platform::disk::ImageWriteLock lock(volume, "c:\\");  // the writable export, held
    for (auto _ : state) platform::disk::ImageVolume(volume, "c:\\").replace({"LOGO.SYS"}, content);
}
BENCHMARK(BM_ReplaceLogoOnTheView)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ExportUnmounted(benchmark::State& state) {
    using platform::disk::RawExport;
    for (auto _ : state) {
        state.PauseTiming();
        RawExport view(session().overlay(), platform::disk::ImageKind::Qcow2,
                       platform::disk::Access::Write, "c:\\");
        state.ResumeTiming();
        view.close();
    }
}
BENCHMARK(BM_ExportUnmounted)->Iterations(30)->UseRealTime()->Unit(benchmark::kMillisecond);

// A bare FAT32 volume of 2 GiB, 4 KiB clusters, as full of folders and files as a Windows 95
// installation, with C:\LOGO.SYS.
class FullVolume {
public:
    FullVolume() : root_(fs::temp_directory_path() / ("drive_bench_full." + std::to_string(::getpid()))) {
        const fs::path tree = root_ / "tree";
        for (int folder = 0; folder < 1000; ++folder)
            for (int file = 0; file < 20; ++file)
                writeFile(tree / ("DIR" + std::to_string(folder)) / ("F" + std::to_string(file) + ".TXT"),
                          std::string(3000, char('a' + file)));
        fs::create_directories(root_);
        std::ofstream(image(), std::ios::binary).close();
        fs::resize_file(image(), std::uint64_t{2} << 30);
        run({"mkfs.fat", "-F", "32", "-s", "8", image().string()});
        std::vector<std::string> copy = {"mcopy", "-s", "-i", image().string()};
        for (const auto& folder : fs::directory_iterator(tree)) copy.push_back(folder.path().string());
        copy.emplace_back("::");
        run(copy);
        writeFile(root_ / "logo.sys", logoBitmap());
        run({"mcopy", "-i", image().string(), (root_ / "logo.sys").string(), "::LOGO.SYS"});
    }
    ~FullVolume() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    fs::path image() const { return root_ / "full.img"; }

private:
    fs::path root_;
};

FullVolume& fullVolume() {
    static FullVolume instance;
    return instance;
}

void BM_ChainCheckOnAFullVolume(benchmark::State& state) {
    using namespace platform::disk;
    const VolumeLocation volume = locateVolume(fullVolume().image(), "c:\\");
    const ImageBytes bytes(fullVolume().image(), volume, "c:\\");
    const FatReader reader(bytes);
    std::vector<DirectoryEntry> logo;
    for (const DirectoryEntry& entry : reader.root().entries)
        if (entry.shortName == "LOGO.SYS") logo.push_back(entry);
    for (auto _ : state) {
        const ChainCheck check(reader, logo);
        if (!check.fault(logo.front()).empty()) state.SkipWithError(check.fault(logo.front()).c_str());
    }
}
BENCHMARK(BM_ChainCheckOnAFullVolume)->Unit(benchmark::kMillisecond);

void BM_ReplaceLogoOnAFullVolume(benchmark::State& state) {
    const platform::disk::VolumeLocation volume =
        platform::disk::locateVolume(fullVolume().image(), "c:\\");
    const std::string logo = logoBitmap();
    const std::vector<std::uint8_t> content(logo.begin(), logo.end());
    for (auto _ : state) platform::disk::ImageVolume(volume, "c:\\").replace({"LOGO.SYS"}, content);
}
BENCHMARK(BM_ReplaceLogoOnAFullVolume)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
