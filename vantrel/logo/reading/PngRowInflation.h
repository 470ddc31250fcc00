// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

// The image data of a PNG inflated with ISA-L a row at a time, straight from the file's chunks, on
// a thread of its own that runs ahead of the reader by a ring of rows: inflating is half the work
// of decoding and cannot be shared out, so the rows are decoded as it goes.
namespace vantrel::logo {

// A chunk as the file holds it: its type and data, and the checksum stored after them.
struct PngChunk {
    QByteArrayView typeAndData;
    std::uint32_t storedChecksum;
    bool imageData;
};

class PngRowInflation {
public:
    // Inflates `rows` rows of `rowLength` bytes each (the filter byte included) from the image data
    // chunks, once every chunk's checksum holds.
    PngRowInflation(const std::vector<PngChunk>& chunks, int rows, std::size_t rowLength);
    ~PngRowInflation();
    PngRowInflation(const PngRowInflation&) = delete;
    PngRowInflation& operator=(const PngRowInflation&) = delete;

    // The next row, valid until the call after the next; nullptr when a checksum fails or the data
    // is damaged or ends early.
    const unsigned char* next();
    // After the last row: whether the data ends there, with nothing left over and its own
    // checksum holding.
    bool endedWhole();

private:
    static constexpr int failed = -1;
    static constexpr int ringRows = 64;
    // Rows are given back to the inflating thread this many at a time, so that it is woken once
    // for them, not once a row.
    static constexpr int releasedAtOnce = ringRows / 4;

    void inflateAll(const std::stop_token& stop) noexcept;
    bool inflateRows(const std::stop_token& stop);
    unsigned char* slot(int row) { return ring_.data() + std::size_t(row % ringRows) * rowLength_; }

    const std::vector<PngChunk>& chunks_;
    const int rows_;
    const std::size_t rowLength_;
    std::vector<unsigned char> ring_;
    std::atomic<int> inflated_{0};  // rows inflated so far, or `failed`
    std::atomic<int> released_{0};  // rows the reader is done with
    std::atomic<int> ended_{0};     // 1 when the data ended whole after the last row, -1 when not
    int reading_ = 0;               // the row that next() gives
    std::jthread inflating_;        // last: started once all the above exist
};

}  // namespace vantrel::logo
