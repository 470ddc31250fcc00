// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Drive C: on a disk in one of QEMU's formats, and the daemons and mounts that its exports leave.
#include "DiskImages.h"
#include "Sandbox.h"

#include "platform/image/DiskImage.h"
#include "platform/image/ImageExport.h"

#include <fstream>
#include <optional>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

struct Format {
    std::string name;    // for the test's name
    std::string driver;  // qemu-img's
    std::vector<std::string> options;
    platform::disk::ImageKind kind;
    bool checkable;  // qemu-img check has a check for it
};

inline std::ostream& operator<<(std::ostream& out, const Format& format) { return out << format.name; }

inline const Format kQcow2{"qcow2", "qcow2", {}, platform::disk::ImageKind::Qcow2, true};

// Processes that run qemu-storage-daemon on the image.
inline std::vector<pid_t> daemonsOn(const std::filesystem::path& image) {
    namespace fs = std::filesystem;
    std::vector<pid_t> found;
    std::error_code error;
    for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        std::string line;
        try {
            std::ifstream in(it->path() / "cmdline", std::ios::binary);
            line.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } catch (const std::exception&) {
            continue;  // it ended while it was read
        }
        if (line.rfind("qemu-storage-daemon", 0) == 0 && line.find(image.string()) != std::string::npos)
            found.push_back(static_cast<pid_t>(std::stol(it->path().filename().string())));
    }
    return found;
}

// For a minute at most: a process that outlives that is found by the test's check after it.
inline void waitForEndOf(pid_t pid) {
    const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (ended < 0) return;
    pollfd watched{ended, POLLIN, 0};
    ::poll(&watched, 1, 60000);
    ::close(ended);
}

inline bool anyMountBelow(const std::filesystem::path& folder) {
    std::ifstream mounts("/proc/self/mountinfo");
    const std::string below = (folder / "").string();
    for (std::string line; std::getline(mounts, line);)
        if (line.find(below) != std::string::npos) return true;
    return false;
}

// Drive C: is a FAT16 partition of a disk in one of QEMU's formats, made by qemu-img from a raw
// image that mkfs.fat formatted.
class QemuImageTest : public SandboxTest {
protected:
    void SetUp() override {
        using namespace test_images;
        if (const std::optional<std::string> missing = platform::disk::missingExportHelper())
            GTEST_SKIP() << "exports need " << *missing;
        std::filesystem::create_directories(machines());
        offset = makePartitionedImage(raw(), 16, 40960, "WIN95");
        mtools(raw(), offset, {"mmd", "::WINDOWS"});
        putFile(raw(), offset, "LOGO.SYS", "old startup");
        putFile(raw(), offset, "WINDOWS/LOGOW.SYS", "old shutdown");
    }

    std::filesystem::path machines() const { return sandbox.root() / "machines"; }
    std::filesystem::path raw() const { return machines() / "made.img"; }

    void makeImage(const std::filesystem::path& image, const Format& format) {
        std::vector<std::string> arguments = {"convert", "-O", format.driver};
        arguments.insert(arguments.end(), format.options.begin(), format.options.end());
        arguments.insert(arguments.end(), {raw().string(), image.string()});
        test_images::qemuImg(arguments);
        linkC(image);
    }

    void linkC(const std::filesystem::path& image) {
        const std::filesystem::path devices = sandbox.data() / "vantrel" / "dosdevices";
        std::filesystem::create_directories(devices);
        std::filesystem::remove(devices / "c:");
        std::filesystem::create_symlink(image, devices / "c:");
    }

    // What the image's disk holds, read back by qemu-img and mtools.
    std::string fileIn(const std::filesystem::path& image, const std::string& file) {
        const std::filesystem::path back = sandbox.root() / "back.img";
        std::filesystem::remove(back);
        test_images::convertToRaw(image, back);
        return test_images::typeFile(back, offset, file);
    }

    void expectClean(const std::filesystem::path& image, const Format& format) {
        if (!format.checkable) return;
        std::string said;
        EXPECT_EQ(test_images::checkImage(image, said), 0) << said;
    }

    std::uint64_t offset = 0;
};
