#include "SzddExpand.h"

#include "StreamSystem.h"
#include "platform/core/Failure.h"
#include "platform/core/Files.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace expand {

namespace {

class InputFile {
public:
    explicit InputFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ < 0) throw platform::Failure::fromErrno(errno, path);
    }
    ~InputFile() { ::close(fd_); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    int fd() const noexcept { return fd_; }

private:
    int fd_;
};

struct DestroyDecompressor {
    void operator()(msszdd_decompressor* decompressor) const {
        mspack_destroy_szdd_decompressor(decompressor);
    }
};
using Decompressor = std::unique_ptr<msszdd_decompressor, DestroyDecompressor>;

[[noreturn]] void throwSourceProblem(int code, const SourceStream& stream,
                                     const std::string& source) {
    if (stream.error() != 0) throw platform::Failure::fromErrno(stream.error(), source);
    if (code == MSPACK_ERR_NOMEMORY) throw std::runtime_error("Out of memory: " + source);
    if (code == MSPACK_ERR_DATAFORMAT) {
        throw std::runtime_error("Unknown SZDD compression method: " + source);
    }
    // A bad signature, or a file too short to hold a header.
    throw std::runtime_error("Not an SZDD compressed file: " + source);
}

// The header as read by open(); closing it closes libmspack's use of the source.
class Header {
public:
    Header(msszdd_decompressor& decompressor, const std::string& source, const SourceStream& stream)
        : decompressor_(decompressor), header_(decompressor.open(&decompressor, source.c_str())) {
        if (header_ == nullptr) {
            throwSourceProblem(decompressor.last_error(&decompressor), stream, source);
        }
    }
    ~Header() { decompressor_.close(&decompressor_, header_); }
    Header(const Header&) = delete;
    Header& operator=(const Header&) = delete;

    msszddd_header* get() const noexcept { return header_; }
    std::uint64_t expandedLength() const noexcept {
        return static_cast<std::uint64_t>(header_->length);
    }

private:
    msszdd_decompressor& decompressor_;
    msszddd_header* header_;
};

bool isProgram(const SinkStream& expanded) {
    return expanded.startsWith("\x7f" "ELF") || expanded.startsWith("#!");
}

}  // namespace

void expandFile(const std::string& source, const std::string& destination) {
    if (source.empty() || destination.empty()) {
        throw platform::Failure(platform::FailureCode::BadFileName, "", "an empty name");
    }
    if (!libraryMatchesBuild()) throw std::runtime_error("libmspack was built with another off_t");
    InputFile input(source);
    SourceStream sourceStream(input.fd());
    StreamSystem streams(sourceStream);
    Decompressor decompressor(mspack_create_szdd_decompressor(&streams));
    if (!decompressor) throw std::runtime_error("Out of memory: " + source);
    Header header(*decompressor, source, sourceStream);

    auto output = platform::files::AtomicFile::atHostPath(destination);
    // Data beyond the header's length is dropped: mscompress adds a stray byte to empty input.
    SinkStream sink(output.fd(), header.expandedLength());
    streams.setSink(sink);
    int result = decompressor->extract(decompressor.get(), header.get(), destination.c_str());
    if (result == MSPACK_ERR_WRITE || !sink.flush()) {
        throw platform::Failure::fromErrno(sink.error(), destination);
    }
    if (result != MSPACK_ERR_OK) throwSourceProblem(result, sourceStream, source);
    if (sink.kept() < header.expandedLength()) {
        throw std::runtime_error("Compressed data cut short: " + source + " (expands to " +
                                 std::to_string(sink.kept()) + " of " +
                                 std::to_string(header.expandedLength()) + " bytes)");
    }
    output.commit(isProgram(sink) ? platform::files::AtomicFile::Kind::Program
                                  : platform::files::AtomicFile::Kind::Data);
}

}  // namespace expand
