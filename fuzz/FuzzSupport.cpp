// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzSupport.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace fuzzing {

namespace fs = std::filesystem;

// The folder is made and the environment redirected on the first call, so a target calls this
// before code that looks up the user's folders. Both functions here abort on failure, so a broken
// sandbox is not mistaken for a result of the input.
const fs::path& sandbox() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "vantrel-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        const fs::path made(pattern);
        fs::create_directories(made / "data/vantrel/drive_c");
        fs::create_directories(made / "config");
        fs::create_directories(made / "tmp");
        ::setenv("XDG_DATA_HOME", (made / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (made / "config").c_str(), 1);
        ::setenv("TMPDIR", (made / "tmp").c_str(), 1);
        return made;
    }();
    return folder;
}

void writeFile(const fs::path& file, std::span<const std::uint8_t> bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream failed, so this check covers it too.
    if (!out) std::abort();
}

}  // namespace fuzzing
