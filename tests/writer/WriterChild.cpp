// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/settings/SettingsStore.h"
#include "platform/files/WriterStaging.h"
#include "vantrel/logo/bitmap/LogoBitmap.h"

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

// writer_child transform|settings unnamed|named FOLDER: writes into FOLDER over and over until
// it is killed, as the transform and the settings write do it (FOLDER/source.sys must be a logo).
int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: writer_child transform|settings unnamed|named FOLDER\n";
        return 2;
    }
    const std::string writer = argv[1];
    const std::filesystem::path folder = argv[3];
    platform::files::allowUnnamedStaging(std::strcmp(argv[2], "unnamed") == 0);
    try {
        platform::SettingsStore store(folder / "settings");
        for (unsigned run = 0;; ++run) {
            if (writer == "transform")
                vantrel::logo::transformLogo((folder / "source.sys").string(),
                                             (folder / "logo.sys").string(),
                                             static_cast<std::uint8_t>(run % 256), run % 2 == 1);
            else
                store.write("Zephalon Software", "Vantrel 3 by Kestrand",
                            "Run " + std::to_string(run % 50), std::string(run % 4096, 'v'));
        }
    } catch (const std::exception& failure) {
        std::cerr << "writer_child: " << failure.what() << '\n';
        return 1;
    }
}
