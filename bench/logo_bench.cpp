// SPDX-License-Identifier: GPL-3.0-or-later
// Flip against memcpy of the same 32000-byte blocks, and the logo transform end to end against
// a plain copy of the same file that is also flushed to disk, and against the layer's atomic
// copy. Files go to $TMPDIR (else /tmp).
#include "vantrel/logo/bitmap/LogoBitmap.h"

#include "platform/files/Files.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace logo = vantrel::logo;

// The pattern is fixed, so each run measures the same input. Since 131 is odd, 256 bytes in a row
// hold every value once: 7, 138, 13 (269 - 256) and so on.
std::vector<std::uint8_t> sampleBytes(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return bytes;
}

void BM_FlipBlock(benchmark::State& state) {
    std::vector<std::uint8_t> block = sampleBytes(logo::blockLength);
    for (auto _ : state) {
        logo::flip(block, logo::defaultStartingEntry);
        // These two calls make the compiler treat the block as read by someone else, so the work
        // of a round cannot be dropped as unused.
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    // Turns the round count into bytes per second, the figure that can be set beside the memcpy
    // one.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(logo::blockLength));
}
BENCHMARK(BM_FlipBlock);

void BM_MemcpyBlock(benchmark::State& state) {
    const std::vector<std::uint8_t> source = sampleBytes(logo::blockLength);
    std::vector<std::uint8_t> block(logo::blockLength);
    for (auto _ : state) {
        std::memcpy(block.data(), source.data(), block.size());
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(logo::blockLength));
}
BENCHMARK(BM_MemcpyBlock);

class LogoFolder {
public:
    LogoFolder() {
        // mkdtemp writes the unique name over the six X's in place, so the pattern has to be a
        // mutable string.
        std::string pattern = (fs::temp_directory_path() / "logo_bench.XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        folder_ = pattern;
        const std::vector<std::uint8_t> logoBytes = sampleBytes(logo::logoLength);
        // source() depends on folder_, which must be set by now. The stream is a temporary: it
        // closes at the end of this statement, so the file is complete before a benchmark opens
        // it.
        std::ofstream(source(), std::ios::binary)
            .write(reinterpret_cast<const char*>(logoBytes.data()),
                   static_cast<std::streamsize>(logoBytes.size()));
    }
    ~LogoFolder() { fs::remove_all(folder_); }
    // A copy would remove the same folder a second time, and while the other still used it.
    LogoFolder(const LogoFolder&) = delete;
    LogoFolder& operator=(const LogoFolder&) = delete;

    std::string source() const { return (folder_ / "source.bmp").string(); }
    std::string target() const { return (folder_ / "target.sys").string(); }

private:
    fs::path folder_;
};

void BM_TransformLogoFile(benchmark::State& state) {
    const LogoFolder folder;
    const bool reverse = state.range(0) != 0;
    for (auto _ : state) {
        // Both directions read the same sample file, so a reverse round does not undo an earlier
        // result.
        logo::transformLogo(folder.source(), folder.target(), logo::defaultStartingEntry, reverse);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(logo::logoLength));
}
// Real time is counted because waiting for the disk uses no processor time.
BENCHMARK(BM_TransformLogoFile)->ArgName("reverse")->Arg(0)->Arg(1)->UseRealTime();

// The caller's buffer must hold at least logoLength bytes; it is reused between rounds, so its
// allocation is not timed.
void copyAndFlush(const std::string& source, const std::string& target,
                  std::vector<std::uint8_t>& buffer) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // A failed open gives -1, which fails the length test below just as a short read does. The &&
    // chain then stops before writing or flushing.
    const ssize_t count = in < 0 ? -1 : ::read(in, buffer.data(), buffer.size());
    const bool copied = out >= 0 && count == static_cast<ssize_t>(logo::logoLength) &&
                        ::write(out, buffer.data(), logo::logoLength) == count && ::fsync(out) == 0;
    // Both descriptors are closed before the throw, so a failed copy leaks neither.
    if (in >= 0) ::close(in);
    if (out >= 0) ::close(out);
    if (!copied) throw std::runtime_error("plain copy failed");
}

void BM_PlainCopyWithFsync(benchmark::State& state) {
    const LogoFolder folder;
    std::vector<std::uint8_t> buffer(logo::logoLength);
    for (auto _ : state) copyAndFlush(folder.source(), folder.target(), buffer);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(logo::logoLength));
}
BENCHMARK(BM_PlainCopyWithFsync)->UseRealTime();

// The layer's atomic copy: what replacing a file in one step costs without the transform.
void BM_AtomicCopy(benchmark::State& state) {
    const LogoFolder folder;
    for (auto _ : state) platform::files::copy(folder.source(), folder.target());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(logo::logoLength));
}
BENCHMARK(BM_AtomicCopy)->UseRealTime();

}  // namespace

// Supplies main(), which runs the benchmarks registered above.
BENCHMARK_MAIN();
