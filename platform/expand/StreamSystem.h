// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mspack.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// libmspack reads SZDD input 2 KiB at a time and writes every expanded byte with a call of its
// own, so its I/O goes through these buffered streams over descriptors that we opened ourselves:
// that keeps the system calls few and leaves the errno of a failed call for the message.
namespace expand {

// What libmspack may do with an open file; a stream refuses what it is not for.
class Stream : public mspack_file {
public:
    virtual ~Stream() = default;
    virtual int read(std::uint8_t*, int) { return -1; }
    virtual int write(const std::uint8_t*, int) { return -1; }
    virtual bool seek(off_t, int) { return false; }
    virtual off_t tell() const { return -1; }
};

// Reads an open descriptor through a large buffer; seeks within the buffer cost nothing.
class SourceStream final : public Stream {
public:
    explicit SourceStream(int fd);

    // Fills `into` as far as the file goes: fewer bytes only at its end, -1 on a read error.
    int read(std::uint8_t* into, int bytes) override;
    bool seek(off_t offset, int whence) override;
    off_t tell() const override { return bufferStart_ + static_cast<off_t>(position_); }
    int error() const { return error_; }

private:
    bool refill();
    int fd_;
    std::vector<std::uint8_t> buffer_;
    off_t bufferStart_ = 0;
    std::size_t position_ = 0;
    std::size_t end_ = 0;
    int error_ = 0;
};

// Writes to an open descriptor through a large buffer and keeps the first `limit` bytes only,
// counting those that it drops.
class SinkStream final : public Stream {
public:
    SinkStream(int fd, std::uint64_t limit);

    // -1 once the descriptor refused a write.
    int write(const std::uint8_t* from, int bytes) override;
    bool flush();
    std::uint64_t kept() const { return kept_; }
    std::uint64_t dropped() const { return dropped_; }
    bool droppedOnlyZeros() const { return droppedOnlyZeros_; }
    // Whether the kept data begins with `prefix` (of at most four bytes).
    bool startsWith(std::string_view prefix) const;
    int error() const { return error_; }

private:
    bool drain();
    int fd_;
    std::uint64_t limit_;
    std::vector<std::uint8_t> buffer_;
    std::size_t filled_ = 0;
    std::uint64_t kept_ = 0;
    std::uint64_t dropped_ = 0;
    bool droppedOnlyZeros_ = true;
    std::uint8_t head_[4] = {};
    int error_ = 0;
};

// An mspack_system whose open() hands out our streams: reading opens the source, writing the
// sink. libmspack passes file names through untouched, so they carry no meaning here. The sink
// comes later, once the header has told how long the expanded data is.
class StreamSystem : public mspack_system {
public:
    explicit StreamSystem(SourceStream& source);
    void setSink(SinkStream& sink) { sink_ = &sink; }

private:
    static mspack_file* openStream(mspack_system* self, const char* name, int mode);
    SourceStream& source_;
    SinkStream* sink_ = nullptr;
};

// False when this build's off_t differs from the library's, which would garble every seek.
bool libraryMatchesBuild();

}  // namespace expand
