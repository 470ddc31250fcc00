// SPDX-License-Identifier: GPL-3.0-or-later
// Any text as a DOS path, resolved against a sandbox where C: holds a few folders and files in
// mixed case and Z: stands for the sandbox itself (rather than the host's root).
#include "FuzzSupport.h"

#include "platform/files/DosPath.h"
#include "platform/base/Failure.h"
#include "platform/files/Files.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace {

namespace fs = std::filesystem;

void prepareDrives() {
    static const bool prepared = [] {
        const fs::path data = fuzzing::sandbox() / "data/vantrel";
        fs::create_directories(data / "drive_c/Windows/System");
        fs::create_directories(data / "drive_c/PICS");
        fuzzing::writeFile(data / "drive_c/LOGO.SYS", {});
        fuzzing::writeFile(data / "drive_c/PICS/Flower.bmp", {});
        fs::create_directories(data / "dosdevices");
        fs::create_directory_symlink(fuzzing::sandbox(), data / "dosdevices/z:");
        fs::create_directory_symlink(data / "drive_c/Missing", data / "dosdevices/d:");
        return true;
    }();
    (void)prepared;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    prepareDrives();
    const std::string_view typed(reinterpret_cast<const char*>(data), size);
    try {
        const fs::path resolved = platform::resolveDosPath(typed);
        if (resolved.empty()) __builtin_trap();
        if (platform::files::exists(typed)) (void)platform::files::length(typed);
    } catch (const platform::Failure&) {
    }
    return 0;
}
