// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskImages.h"
#include "Sandbox.h"

#include "platform/files/Files.h"
#include "platform/image/ExportRegistry.h"
#include "platform/image/ImageExport.h"

#include <poll.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
namespace disk = platform::disk;
namespace files = platform::files;
using namespace test_images;

namespace {

// Drive C: is a qcow2 image, which every thread reads through exports of QEMU's.
class ExportThreadsTest : public SandboxTest {
protected:
    void SetUp() override {
        if (const std::optional<std::string> missing = disk::missingExportHelper())
            GTEST_SKIP() << "exports need " << *missing;
        const fs::path raw = sandbox.root() / "made.img";
        const std::uint64_t offset = makePartitionedImage(raw, 16, 40960);
        mtools(raw, offset, {"mmd", "::WINDOWS"});
        putFile(raw, offset, "LOGO.SYS", "old startup");
        putFile(raw, offset, "WINDOWS/LOGOW.SYS", "old shutdown");
        qemuImg({"convert", "-O", "qcow2", raw.string(), image().string()});
        fs::create_directories(sandbox.data() / "vantrel" / "dosdevices");
        fs::create_symlink(image(), sandbox.data() / "vantrel" / "dosdevices" / "c:");
    }

    fs::path image() const { return sandbox.root() / "win95.qcow2"; }

    static std::string contentOf(const char* dosPath) {
        files::RawFile file(dosPath, files::RawFile::Mode::Read);
        std::vector<std::uint8_t> bytes(file.size());
        file.readAt(0, bytes);
        return {bytes.begin(), bytes.end()};
    }

    // Nothing is left of the exports: each one's folder goes with it.
    static void expectAllClosed() {
        EXPECT_TRUE(disk::exportDaemonProcesses().empty());
        EXPECT_TRUE(namesIn(disk::exportsFolder()).empty());
    }
};

void waitForEndOf(int process) {
    const int ended = static_cast<int>(::syscall(SYS_pidfd_open, process, 0));
    if (ended < 0) return;
    pollfd watched{ended, POLLIN, 0};
    ::poll(&watched, 1, 10000);
    ::close(ended);
}

// A daemon ends with the thread that started it: what a worker opened is never left to a thread
// that outlives it, even within that thread's session.
TEST_F(ExportThreadsTest, AThreadThatEndsTakesOnlyItsOwnExportsWithIt) {
    disk::ExportSession handler;
    std::vector<int> daemons;
    std::thread([&] {
        EXPECT_EQ(files::length("c:\\windows\\logow.sys"), 12u);
        daemons = disk::exportDaemonProcesses();
    }).join();
    for (const int daemon : daemons) waitForEndOf(daemon);
    EXPECT_EQ(contentOf("c:\\windows\\logow.sys"), "old shutdown");
    handler.close();
    expectAllClosed();
}

// Threads with sessions of their own read at once while the window's thread reads in its own.
TEST_F(ExportThreadsTest, ThreadsReadThroughExportsAtOnce) {
    disk::ExportSession handler;
    EXPECT_EQ(contentOf("c:\\logo.sys"), "old startup");
    {
        std::vector<std::jthread> readers;
        readers.reserve(3);
        for (int i = 0; i < 3; ++i)
            readers.emplace_back([] {
                for (int round = 0; round < 2; ++round) {
                    disk::ExportSession conversion;
                    EXPECT_TRUE(files::exists("c:\\logo.sys"));
                    EXPECT_EQ(contentOf("c:\\windows\\logow.sys"), "old shutdown");
                    conversion.close();
                }
            });
        for (int round = 0; round < 4; ++round) EXPECT_EQ(files::length("c:\\logo.sys"), 11u);
    }
    EXPECT_EQ(contentOf("c:\\logo.sys"), "old startup");
    handler.close();
    expectAllClosed();
}

}  // namespace
