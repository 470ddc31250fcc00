// SPDX-License-Identifier: GPL-3.0-or-later
#include "StreamSystem.h"

#include "platform/base/Posix.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace expand {

namespace {

// Supplies libmspack with its I/O, memory and message callbacks, so that the library works on
// descriptors opened elsewhere. A StreamSystem is itself the mspack_system given to the library;
// its open callback hands out the source or the sink, and the other file callbacks cast that
// handle back to a Stream and forward to it. The source refills its buffer as reads use it up,
// while the sink gathers bytes and drains them when its buffer is full. The sink has to be set
// before the library opens for writing, and flushed after the last write, because its destructor
// writes nothing.
constexpr std::size_t bufferSize = 1 << 20;

// Stream has virtual functions and its base is a plain C struct, so the two may start at different
// addresses; static_cast adjusts the pointer where a reinterpret_cast would not.
Stream& stream(mspack_file* file) { return *static_cast<Stream*>(file); }

int readStream(mspack_file* file, void* into, int bytes) {
    return stream(file).read(static_cast<std::uint8_t*>(into), bytes);
}

int writeStream(mspack_file* file, void* from, int bytes) {
    return stream(file).write(static_cast<const std::uint8_t*>(from), bytes);
}

int seekStream(mspack_file* file, off_t offset, int whence) {
    return stream(file).seek(offset, whence) ? 0 : -1;
}

off_t tellStream(mspack_file* file) { return stream(file).tell(); }

// The streams belong to the caller, who closes their descriptors.
void closeStream(mspack_file*) {}

// Every problem that libmspack reports also comes back as its error code.
void ignoreMessage(mspack_file*, const char*, ...) {}

void* allocate(mspack_system*, std::size_t bytes) { return std::malloc(bytes); }

void release(void* memory) { std::free(memory); }

// libmspack passes the source first, the reverse of memmove.
void copyBytes(void* from, void* to, std::size_t bytes) { std::memmove(to, from, bytes); }

}  // namespace

SourceStream::SourceStream(int fd) : fd_(fd), buffer_(bufferSize) {}

int SourceStream::read(std::uint8_t* into, int bytes) {
    auto wanted = static_cast<std::size_t>(std::max(bytes, 0));
    std::size_t copied = 0;
    while (copied < wanted) {
        // A failed refill means end of file unless error_ is set; only the error gives up what
        // this call has copied so far.
        if (position_ == end_ && !refill()) {
            if (error_ != 0) return -1;
            break;
        }
        std::size_t chunk = std::min(wanted - copied, end_ - position_);
        std::memcpy(into + copied, buffer_.data() + position_, chunk);
        position_ += chunk;
        copied += chunk;
    }
    return static_cast<int>(copied);
}

// The descriptor's offset is always bufferStart_ + end_.
bool SourceStream::refill() {
    // Has to come before end_ is cleared: the window moves on by what it held, to where the
    // descriptor stands. From start 0 with 1048576 bytes held, the next window starts at 1048576.
    bufferStart_ += static_cast<off_t>(end_);
    position_ = end_ = 0;
    const ssize_t got =
        platform::retryInterrupted([&] { return ::read(fd_, buffer_.data(), buffer_.size()); });
    if (got < 0) error_ = errno;
    if (got <= 0) return false;
    end_ = static_cast<std::size_t>(got);
    return true;
}

bool SourceStream::seek(off_t offset, int whence) {
    off_t target = offset;
    if (whence == MSPACK_SYS_SEEK_CUR) {
        // Counts from the reader's place, not the descriptor's, which is ahead by the bytes still
        // unread in the buffer.
        target += tell();
    } else if (whence == MSPACK_SYS_SEEK_END) {
        struct stat status {};
        if (::fstat(fd_, &status) != 0) {
            error_ = errno;
            return false;
        }
        target += status.st_size;
    } else if (whence != MSPACK_SYS_SEEK_START) {
        return false;
    }
    if (target < 0) return false;
    // The end of the window counts as inside it: the next read then refills from the descriptor,
    // which already stands there.
    if (target >= bufferStart_ && target <= bufferStart_ + static_cast<off_t>(end_)) {
        position_ = static_cast<std::size_t>(target - bufferStart_);
        return true;
    }
    if (::lseek(fd_, target, SEEK_SET) < 0) {
        error_ = errno;
        return false;
    }
    bufferStart_ = target;
    position_ = end_ = 0;
    return true;
}

SinkStream::SinkStream(int fd, std::uint64_t limit) : fd_(fd), limit_(limit), buffer_(bufferSize) {}

int SinkStream::write(const std::uint8_t* from, int bytes) {
    if (error_ != 0) return -1;
    // libmspack's usual call: one byte, past the head, with room in the buffer.
    if (bytes == 1 && kept_ >= sizeof head_ && kept_ < limit_ && filled_ < buffer_.size()) {
        buffer_[filled_++] = *from;
        ++kept_;
        return 1;
    }
    auto wanted = static_cast<std::uint64_t>(std::max(bytes, 0));
    // kept_ never passes limit_, so the subtraction cannot wrap. With limit 10 and 8 kept, a write
    // of 5 takes 2 and drops 3.
    auto take = static_cast<std::size_t>(std::min(wanted, limit_ - kept_));
    dropped_ += wanted - take;
    droppedOnlyZeros_ = droppedOnlyZeros_ &&
                        std::all_of(from + take, from + wanted, [](std::uint8_t b) { return b == 0; });
    // The head is kept apart because drain() lets the buffer be overwritten, while startsWith() is
    // asked after the flush.
    for (std::size_t i = 0; i < take && kept_ + i < sizeof head_; ++i) head_[kept_ + i] = from[i];
    std::size_t done = 0;
    while (done < take) {
        if (filled_ == buffer_.size() && !drain()) return -1;
        std::size_t chunk = std::min(take - done, buffer_.size() - filled_);
        std::memcpy(buffer_.data() + filled_, from + done, chunk);
        filled_ += chunk;
        done += chunk;
    }
    kept_ += take;
    // Dropped bytes count as written, so that the library carries on and the whole excess is
    // counted.
    return bytes;
}

// After a failed write filled_ still covers the whole buffer, so draining again could write its
// first part twice.
bool SinkStream::flush() { return error_ == 0 && drain(); }

bool SinkStream::drain() {
    std::size_t written = 0;
    while (written < filled_) {
        const ssize_t put = platform::retryInterrupted(
            [&] { return ::write(fd_, buffer_.data() + written, filled_ - written); });
        if (put < 0) {
            error_ = errno;
            return false;
        }
        written += static_cast<std::size_t>(put);
    }
    filled_ = 0;
    return true;
}

// The check against kept_ keeps the unset zeros of head_ from being compared as data.
bool SinkStream::startsWith(std::string_view prefix) const {
    return prefix.size() <= sizeof head_ && prefix.size() <= kept_ &&
           std::memcmp(head_, prefix.data(), prefix.size()) == 0;
}

StreamSystem::StreamSystem(SourceStream& source)
    : mspack_system{&StreamSystem::openStream,
                    &closeStream,
                    &readStream,
                    &writeStream,
                    &seekStream,
                    &tellStream,
                    &ignoreMessage,
                    &allocate,
                    &release,
                    &copyBytes,
                    nullptr},
      source_(source) {}

mspack_file* StreamSystem::openStream(mspack_system* self, const char*, int mode) {
    auto& system = *static_cast<StreamSystem*>(self);
    if (mode == MSPACK_SYS_OPEN_READ) return &system.source_;
    if (mode == MSPACK_SYS_OPEN_WRITE) return system.sink_;
    return nullptr;
}

bool libraryMatchesBuild() {
    int result = MSPACK_ERR_OK;
    MSPACK_SYS_SELFTEST(result);
    return result == MSPACK_ERR_OK;
}

}  // namespace expand
