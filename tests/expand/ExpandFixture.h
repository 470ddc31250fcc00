// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChildProcess.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

// Our expand run as a child process in a sandbox folder, beside Debian's mscompress and msexpand,
// with the inputs that the tests compress.
namespace fs = std::filesystem;

inline const fs::path ourExpand = VANTREL_BIN_DIR "/expand";
inline const fs::path mscompress = VANTREL_MSCOMPRESS;
inline const fs::path msexpand = VANTREL_MSEXPAND;

inline std::string randomBytes(std::size_t count, unsigned randomStart) {
    std::mt19937 generator(randomStart);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(byte(generator));
    return bytes;
}

inline std::string text() {
    std::string lines;
    for (int line = 0; line < 2000; ++line) {
        lines += "Line " + std::to_string(line) + ": the startup screen is c:\\logo.sys\r\n";
    }
    return lines;
}

// The length in the header, bytes 10 to 13.
inline std::string withDeclaredLength(std::string compressed, std::uint32_t length) {
    for (int i = 0; i < 4; ++i) compressed[10 + i] = static_cast<char>((length >> (8 * i)) & 0xff);
    return compressed;
}

class ExpandFixture : public ::testing::Test {
protected:
    // The SZDD form of `bytes`, as mscompress writes it next to a file called `name`.
    fs::path compressed(const std::string& name, const std::string& bytes) {
        writeFile(folder_ / name, bytes);
        EXPECT_EQ(runChild(ChildRun(mscompress, {(folder_ / name).string()})).exitCode, 0);
        return folder_ / (name + "_");
    }

    ChildResult expand(const fs::path& source, const fs::path& destination, ChildRun run = {}) {
        run.program = ourExpand;
        run.arguments = {source.string(), destination.string()};
        return runChild(run);
    }

    std::string msexpanded(const fs::path& source) {
        fs::path output = folder_ / "msexpand.out";
        ChildRun run(msexpand);
        run.standardInput = source;
        run.standardOutput = output;
        EXPECT_EQ(runChild(run).exitCode, 0);
        return readFile(output);
    }

    // Names in the folder, so that a temporary file left behind shows.
    std::vector<std::string> entries() const { return namesIn(folder_); }

    Sandbox sandbox_;
    fs::path folder_ = sandbox_.work();
};
