// SPDX-License-Identifier: GPL-3.0-or-later
#include "SzddExpand.h"

#include "StreamSystem.h"
#include "platform/base/Failure.h"
#include "platform/base/Posix.h"
#include "platform/files/Files.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace expand {

namespace {

using platform::ExpandProblem;

// Expands one SZDD file into a destination that is replaced only after the result has been
// checked. expandFile() opens the source, lets libmspack read the header, then extracts into a
// sink limited to the length that the header declares, flushes it, compares the lengths and
// commits. Problems of the source are thrown as ExpandFailure at once; those of the destination
// travel as platform::Failure until the end of expandFile() translates them. The helpers before it
// each settle one question on that path: which problem a code stands for, whether the length fits,
// whether the result is a program.
class InputFile {
public:
    explicit InputFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (!fd_.valid()) {
            // Saved first, since building the message may change errno.
            const int error = errno;
            throw ExpandFailure(
                error == ENOENT ? ExpandProblem::CompressedFileMissing : ExpandProblem::Failed,
                platform::Failure::fromErrno(error, path).what());
        }
    }
    int fd() const noexcept { return fd_.get(); }

private:
    platform::FileDescriptor fd_;
};

struct DestroyDecompressor {
    void operator()(msszdd_decompressor* decompressor) const {
        mspack_destroy_szdd_decompressor(decompressor);
    }
};
using Decompressor = std::unique_ptr<msszdd_decompressor, DestroyDecompressor>;

[[noreturn]] void throwSourceProblem(int code, const SourceStream& stream, const std::string& source) {
    // The stream's errno goes first: it names the real cause when a read or seek failed, whatever
    // code the library made of it.
    if (stream.error() != 0) {
        throw ExpandFailure(ExpandProblem::Failed,
                            platform::Failure::fromErrno(stream.error(), source).what());
    }
    if (code == MSPACK_ERR_NOMEMORY)
        throw ExpandFailure(ExpandProblem::Failed, "Out of memory: " + source);
    if (code == MSPACK_ERR_DATAFORMAT) {
        throw ExpandFailure(ExpandProblem::CompressedFileDamaged,
                            "Unknown SZDD compression method: " + source);
    }
    // A bad signature, or a file too short to hold a header.
    throw ExpandFailure(ExpandProblem::CompressedFileDamaged, "Not an SZDD compressed file: " + source);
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
    // Runs only when the constructor succeeded, so header_ is not null here. The decompressor has
    // to outlive this object.
    ~Header() { decompressor_.close(&decompressor_, header_); }
    Header(const Header&) = delete;
    Header& operator=(const Header&) = delete;

    msszddd_header* get() const noexcept { return header_; }
    std::uint64_t expandedLength() const noexcept { return static_cast<std::uint64_t>(header_->length); }

private:
    msszdd_decompressor& decompressor_;
    msszddd_header* header_;
};

bool isProgram(const SinkStream& expanded) {
    // The literal is split because "\x7fELF" would take the E as a further hex digit of the
    // escape.
    return expanded.startsWith(
               "\x7f"
               "ELF") ||
           expanded.startsWith("#!");
}

// The first folder on the way to the destination that exists is a file.
bool fileBlocksFolder(const std::string& destination) {
    // Climbs from the nearest folder upwards. For "/a/b/c/file" with a file at /a, neither /a/b/c
    // nor /a/b exists, then /a does and is no folder: true. A bare file name has an empty parent
    // and gives false.
    for (std::filesystem::path folder = std::filesystem::path(destination).parent_path(); !folder.empty();
         folder = folder.parent_path()) {
        // With an error code status() does not throw; a folder that cannot be examined counts as
        // not existing, and the climb goes on.
        std::error_code error;
        const auto status = std::filesystem::status(folder, error);
        if (std::filesystem::exists(status)) return !std::filesystem::is_directory(status);
        // The root is its own parent, so the loop would not end there by itself.
        if (folder == folder.parent_path()) break;
    }
    return false;
}

ExpandProblem destinationProblem(const platform::Failure& failure, const std::string& destination) {
    switch (failure.code()) {
    case platform::FailureCode::PathNotFound:
        return fileBlocksFolder(destination) ? ExpandProblem::DestinationNotAFolder
                                             : ExpandProblem::DestinationFolderMissing;
    case platform::FailureCode::PermissionDenied: return ExpandProblem::DestinationRefused;
    case platform::FailureCode::DiskFull: return ExpandProblem::DiskFull;
    default: return ExpandProblem::Failed;
    }
}

// mscompress stores one zero byte for empty input, with the length 0 in the header.
bool isStrayByteOfEmptyInput(const SinkStream& sink, std::uint64_t declared) {
    // A declared length of 0 gives the sink a limit of 0, so that the one byte shows up as
    // dropped, not kept.
    return declared == 0 && sink.dropped() == 1 && sink.droppedOnlyZeros();
}

// The header's length is the file's: data that ends before it or runs on after it is a file
// that was cut or altered, and is not installed.
void checkLength(const SinkStream& sink, std::uint64_t declared, const std::string& source) {
    // The sink keeps at most the declared length, so missing data shows in kept() and excess in
    // dropped(). With 100 declared and 103 expanded, 100 are kept and 3 dropped, and the message
    // reports 103.
    if (sink.kept() < declared) {
        throw ExpandFailure(ExpandProblem::LengthMismatch, "Compressed data cut short: " + source +
                                                               " (expands to " +
                                                               std::to_string(sink.kept()) + " of " +
                                                               std::to_string(declared) + " bytes)");
    }
    if (sink.dropped() > 0 && !isStrayByteOfEmptyInput(sink, declared)) {
        throw ExpandFailure(ExpandProblem::LengthMismatch,
                            "Compressed data longer than its header says: " + source + " (expands to " +
                                std::to_string(sink.kept() + sink.dropped()) + " bytes, the header says " +
                                std::to_string(declared) + ")");
    }
}

}  // namespace

void expandFile(const std::string& source, const std::string& destination) {
    if (source.empty() || destination.empty()) {
        throw ExpandFailure(
            ExpandProblem::Failed,
            platform::Failure(platform::FailureCode::BadFileName, "", "an empty name").what());
    }
    if (!libraryMatchesBuild())
        throw ExpandFailure(ExpandProblem::Failed, "libmspack was built with another off_t");
    // The order of these declarations matters: each object refers to those before it, and
    // destruction in reverse closes the header before the decompressor, the streams and the
    // descriptor go.
    InputFile input(source);
    SourceStream sourceStream(input.fd());
    StreamSystem streams(sourceStream);
    Decompressor decompressor(mspack_create_szdd_decompressor(&streams));
    if (!decompressor) throw ExpandFailure(ExpandProblem::Failed, "Out of memory: " + source);
    Header header(*decompressor, source, sourceStream);

    try {
        // Created only after the header has been read, so a source that is no SZDD file fails
        // before the destination is touched.
        auto output = platform::files::AtomicFile::atHostPath(destination);
        SinkStream sink(output.fd(), header.expandedLength());
        // Has to precede extract(), whose open for writing returns this sink.
        streams.setSink(sink);
        int result = decompressor->extract(decompressor.get(), header.get(), destination.c_str());
        // The flush writes what is still in the buffer, and has to succeed before the lengths are
        // judged and the file committed. After a write error it is not tried again; either way
        // sink.error() holds the errno.
        if (result == MSPACK_ERR_WRITE || !sink.flush()) {
            throw platform::Failure::fromErrno(sink.error(), destination);
        }
        // ExpandFailure does not derive from platform::Failure, so this and checkLength() pass the
        // catch below with their own problem kept.
        if (result != MSPACK_ERR_OK) throwSourceProblem(result, sourceStream, source);
        checkLength(sink, header.expandedLength(), source);
        output.commit(isProgram(sink) ? platform::files::AtomicFile::Kind::Program
                                      : platform::files::AtomicFile::Kind::Data);
    } catch (const platform::Failure& failure) {
        throw ExpandFailure(destinationProblem(failure, destination), failure.what());
    }
}

}  // namespace expand
