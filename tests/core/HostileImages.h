// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A FAT volume of each type whose folder entries the tests then forge by hand.
#include "DiskImages.h"
#include "DriveFailures.h"
#include "FolderEntries.h"
#include "Sandbox.h"

#include "platform/base/Failure.h"
#include "platform/image/ImageVolume.h"
#include "platform/image/VolumeLocator.h"

#include <functional>

constexpr std::uint8_t kArchive = 0x20;
constexpr std::uint8_t kFolder = 0x10;

inline std::string contentOf(const std::filesystem::path& file) {
    return test_images::readAt(file, 0, std::filesystem::file_size(file));
}

inline void expectDamaged(const std::function<void()>& operation, const std::string& reason) {
    const platform::Failure failure = failureOf(operation);
    EXPECT_EQ(failure.code(), platform::FailureCode::DeviceIo);
    EXPECT_NE(failure.description().find("has a damaged FAT volume"), std::string::npos)
        << failure.description();
    EXPECT_NE(failure.description().find(reason), std::string::npos) << failure.description();
}

class HostileImageTest : public SandboxTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        using namespace test_images;
        image = sandbox.root() / "win95.img";
        const int bits = GetParam();
        offset = makePartitionedImage(image, bits, bits == 12 ? 2880 : bits == 16 ? 40960 : 80000);
        putFile(image, offset, "COMMAND.COM", "real command");
        mtools(image, offset, {"mmd", "::WINDOWS", "::WINDOWS/SYSTEM"});
        putFile(image, offset, "WINDOWS/SYSTEM/KERNEL32.DLL", "real kernel");
    }
    platform::disk::ImageVolume volume() {
        return platform::disk::ImageVolume(platform::disk::locateVolume(image, "c:\\logo.sys"),
                                           "c:\\logo.sys");
    }
    void expectOthersUntouched() {
        EXPECT_EQ(test_images::typeFile(image, offset, "COMMAND.COM"), "real command");
        EXPECT_EQ(test_images::typeFile(image, offset, "WINDOWS/SYSTEM/KERNEL32.DLL"), "real kernel");
    }
    // A file of that content in the root under the entries that `entries` makes of its first
    // cluster and its size: mtools writes it as SPARE.BIN, whose own entry then goes.
    void putUnder(const std::string& content,
                  const std::function<std::string(std::uint32_t, std::uint32_t)>& entries) {
        using namespace test_images;
        putFile(image, offset, "SPARE.BIN", content);
        const std::uint32_t cluster = firstClusterOf(image, offset, "SPARE   BIN");
        deleteRootEntry(image, offset, "SPARE   BIN");
        appendRootEntries(image, offset, entries(cluster, std::uint32_t(content.size())));
    }
    // LOGO.SYS holding "old startup", its long name `longName`.
    void putLogoNamed(const std::u16string& longName, std::uint8_t attributes = kArchive) {
        putUnder("old startup", [&](std::uint32_t cluster, std::uint32_t size) {
            return test_images::longNameEntries(longName, "LOGO    SYS") +
                   test_images::shortEntry("LOGO    SYS", attributes, cluster, size);
        });
    }
    std::filesystem::path image;
    std::uint64_t offset = 0;
};
