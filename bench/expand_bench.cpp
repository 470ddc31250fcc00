// SPDX-License-Identifier: GPL-3.0-or-later
// Our expand against Debian's msexpand on one 16 MiB file (half random bytes, half repeated
// text), compressed once with mscompress; each iteration runs the program as a child process.
#include "ChildProcess.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Times two decompressors on the same compressed input, each started as a child process. The first
// benchmark to ask for the shared workspace builds it: a new temporary folder, the generated data
// and its compressed copy. Both benchmarks do this before their timed loop, so the setup is not
// counted. Only exit codes are checked; the expanded bytes are not compared.
constexpr std::size_t fileSize = 16 << 20;

// The fixed seed gives the same random half on each run. The 60-byte line overshoots the second
// half by 52 bytes (139811 lines make 8388660), which the final resize cuts off.
std::string benchmarkData() {
    std::string data(fileSize / 2, '\0');
    std::mt19937 generator(32);
    std::uniform_int_distribution<int> byte(0, 255);
    for (char& c : data) c = static_cast<char>(byte(generator));
    const std::string line = "Zephalon Vantrel 32 changes the Windows 95 startup screen.\r\n";
    while (data.size() < fileSize) data += line;
    data.resize(fileSize);
    return data;
}

// The compressed file, made on first use and removed at exit.
class Workspace {
public:
    Workspace() {
        const char* tmp = std::getenv("TMPDIR");
        fs::path temporary = tmp != nullptr ? tmp : "/tmp";
        std::string pattern = (temporary / "expand-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        folder_ = pattern;
        // The unnamed stream closes at the end of this statement, so the data is written out
        // before mscompress opens the file.
        std::ofstream(folder_ / "data.bin", std::ios::binary) << benchmarkData();
        ChildRun compress(VANTREL_MSCOMPRESS, {(folder_ / "data.bin").string()});
        if (runChild(compress).exitCode != 0) {
            throw std::runtime_error("mscompress failed");
        }
    }
    ~Workspace() { fs::remove_all(folder_); }

    fs::path compressed() const { return folder_ / "data.bin_"; }
    fs::path output() const { return folder_ / "data.out"; }

private:
    fs::path folder_;
};

const Workspace& workspace() {
    static const Workspace made;
    return made;
}

void run(benchmark::State& state, const ChildRun& child) {
    for (auto _ : state) {
        if (runChild(child).exitCode != 0) state.SkipWithError("the program failed");
    }
    // Counts expanded bytes, not compressed ones: three iterations report 48 MiB.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileSize));
}

void BM_OurExpand(benchmark::State& state) {
    const Workspace& files = workspace();
    run(state,
        ChildRun(VANTREL_BIN_DIR "/expand", {files.compressed().string(), files.output().string()}));
}

void BM_Msexpand(benchmark::State& state) {
    const Workspace& files = workspace();
    ChildRun child(VANTREL_MSEXPAND);
    child.standardInput = files.compressed();
    child.standardOutput = files.output();
    run(state, child);
}

}  // namespace

// Wall time is needed because the work happens in the child, whose CPU time the benchmark's own
// thread does not show.
BENCHMARK(BM_OurExpand)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Msexpand)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
