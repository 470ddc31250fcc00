// SPDX-License-Identifier: GPL-3.0-or-later
// The physical limit of decoding a PNG: its image data chunks put together and inflated alone by
// ISA-L into memory made ready beforehand, no row unfiltered. Prints the best of RUNS runs in
// seconds. Usage: png_inflate FILE [RUNS]
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

std::uint32_t be32(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

struct ImageData {
    std::vector<unsigned char> compressed;
    std::size_t inflatedLength = 0;
};

// Truecolour, grey or palette, not interlaced: the inflated length is that of the rows.
ImageData imageDataOf(const std::vector<unsigned char>& file) {
    ImageData data;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = be32(&file[at]);
        const unsigned char* type = &file[at + 4];
        if (std::memcmp(type, "IHDR", 4) == 0) {
            const std::size_t width = be32(type + 4), height = be32(type + 8);
            const int depth = type[12], colourType = type[13];
            const int samples = colourType == 6 ? 4 : colourType == 2 ? 3 : colourType == 4 ? 2 : 1;
            data.inflatedLength = ((width * std::size_t(samples * depth) + 7) / 8 + 1) * height;
        }
        if (std::memcmp(type, "IDAT", 4) == 0)
            data.compressed.insert(data.compressed.end(), type + 4, type + 4 + length);
        at += std::size_t(length) + 12;
    }
    return data;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: png_inflate FILE [RUNS]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), {});
    ImageData data = imageDataOf(file);
    std::vector<unsigned char> out(data.inflatedLength + 1);
    std::fill(out.begin(), out.end(), 0);  // its pages are the process's before the clock starts
    const auto state = std::make_unique<inflate_state>();
    const int runs = argc == 3 ? std::stoi(argv[2]) : 5;
    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        isal_inflate_init(state.get());
        state->crc_flag = ISAL_ZLIB;
        state->next_in = data.compressed.data();
        state->avail_in = std::uint32_t(data.compressed.size());
        state->next_out = out.data();
        state->avail_out = std::uint32_t(out.size());
        if (isal_inflate(state.get()) != ISAL_DECOMP_OK || state->total_out != data.inflatedLength) {
            std::fprintf(stderr, "png_inflate: %s: the image data does not inflate as its header says\n",
                         argv[1]);
            return 1;
        }
        best = std::min(best,
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("%.4f\n", best);
    return 0;
}
