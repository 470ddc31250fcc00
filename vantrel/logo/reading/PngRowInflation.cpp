// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/reading/PngRowInflation.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <climits>
#include <memory>
#include <new>

namespace vantrel::logo {

namespace {

bool checksumHolds(const PngChunk& chunk) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(chunk.typeAndData.data());
    return crc32_gzip_refl(0, bytes, std::uint64_t(chunk.typeAndData.size())) == chunk.storedChecksum;
}

// The image data chunks, each checked as it is reached, as one zlib stream.
class ChunkStream {
public:
    explicit ChunkStream(const std::vector<PngChunk>& chunks)
        : state_(std::make_unique<inflate_state>()), chunks_(chunks) {
        isal_inflate_init(state_.get());
        state_->crc_flag = ISAL_ZLIB;  // checks the stream's own Adler-32 at its end
    }

    // Fills `row` whole, or fails on damaged or missing data.
    bool fill(unsigned char* row, std::size_t length) {
        state_->next_out = row;
        state_->avail_out = std::uint32_t(length);
        while (state_->avail_out > 0)
            if (!step()) return false;
        return true;
    }

    // After the last row: the stream ends there and no data is left over.
    bool endsHere() {
        unsigned char spare = 0;
        state_->next_out = &spare;
        state_->avail_out = 1;
        while (state_->block_state != ISAL_BLOCK_FINISH)
            if (!step() || state_->avail_out == 0) return false;
        return state_->avail_in == 0 && !nextImageData();
    }

private:
    const PngChunk* nextImageData() {
        while (next_ < chunks_.size() && !chunks_[next_].imageData) ++next_;
        return next_ < chunks_.size() ? &chunks_[next_] : nullptr;
    }

    // ISA-L may hold input back of its own, so it is asked again before a chunk is missed.
    bool step() {
        const PngChunk* chunk = state_->avail_in == 0 ? nextImageData() : nullptr;
        if (chunk) {
            if (!checksumHolds(*chunk)) return false;
            constexpr qsizetype typeLength = 4;
            state_->next_in = const_cast<std::uint8_t*>(
                reinterpret_cast<const std::uint8_t*>(chunk->typeAndData.data() + typeLength));
            state_->avail_in = std::uint32_t(chunk->typeAndData.size() - typeLength);
            ++next_;
        }
        const std::uint32_t input = state_->avail_in, room = state_->avail_out;
        if (isal_inflate(state_.get()) != ISAL_DECOMP_OK) return false;
        return state_->avail_in != input || state_->avail_out != room ||
               (state_->avail_in == 0 && nextImageData());
    }

    std::unique_ptr<inflate_state> state_;  // tens of kilobytes: not for the stack
    const std::vector<PngChunk>& chunks_;
    std::size_t next_ = 0;
};

}  // namespace

// Every call into ISA-L is made on the inflating thread: its vector code leaves the upper halves
// of the AVX registers in use, and threads started later by one that ran it (the resampler's, the
// quantiser's) then ran at half speed.
PngRowInflation::PngRowInflation(const std::vector<PngChunk>& chunks, int rows, std::size_t rowLength)
    : chunks_(chunks),
      rows_(rows),
      rowLength_(rowLength),
      ring_(std::size_t(ringRows) * rowLength),
      inflating_([this](const std::stop_token& stop) { inflateAll(stop); }) {}

PngRowInflation::~PngRowInflation() {
    inflating_.request_stop();
    released_.store(INT_MAX, std::memory_order_release);  // frees every slot, so that it sees the stop
    released_.notify_one();
}

void PngRowInflation::inflateAll(const std::stop_token& stop) noexcept {
    bool whole = false;
    try {
        whole = inflateRows(stop);
    } catch (const std::bad_alloc&) {  // whole stays false
    }
    if (!whole) {
        inflated_.store(failed, std::memory_order_release);
        inflated_.notify_one();
    }
    ended_.store(whole ? 1 : -1, std::memory_order_release);
    ended_.notify_one();
}

// Whether every row was inflated and the data ended whole after the last.
bool PngRowInflation::inflateRows(const std::stop_token& stop) {
    for (const PngChunk& chunk : chunks_)
        if (!chunk.imageData && !checksumHolds(chunk)) return false;
    ChunkStream stream(chunks_);
    for (int row = 0; row < rows_; ++row) {
        for (int released = released_.load(std::memory_order_acquire); row - released >= ringRows;
             released = released_.load(std::memory_order_acquire))
            released_.wait(released, std::memory_order_acquire);
        if (stop.stop_requested() || !stream.fill(slot(row), rowLength_)) return false;
        inflated_.store(row + 1, std::memory_order_release);
        inflated_.notify_one();
    }
    return stream.endsHere();
}

const unsigned char* PngRowInflation::next() {
    if (reading_ > 1 && (reading_ - 1) % releasedAtOnce == 0) {  // all but the row given last
        released_.store(reading_ - 1, std::memory_order_release);
        released_.notify_one();
    }
    if (reading_ >= rows_) return nullptr;
    for (int inflated = inflated_.load(std::memory_order_acquire); inflated <= reading_;
         inflated = inflated_.load(std::memory_order_acquire)) {
        if (inflated == failed) return nullptr;
        inflated_.wait(inflated, std::memory_order_acquire);
    }
    return slot(reading_++);
}

bool PngRowInflation::endedWhole() {
    int ended = ended_.load(std::memory_order_acquire);
    for (; ended == 0; ended = ended_.load(std::memory_order_acquire))
        ended_.wait(0, std::memory_order_acquire);
    return ended == 1;
}

}  // namespace vantrel::logo
