#pragma once

#include <filesystem>
#include <string>

// The destination's new content, written to a temporary file in the destination's folder and
// renamed over it once complete and on disk, so that a failed expand never leaves a half file.
// The path is a host path taken as it stands (platform::files::AtomicFile would read it as a DOS
// path: "\" as a separator and names matched without case).
namespace expand {

class AtomicOutput {
public:
    // Throws platform::Failure when the destination's folder does not take a new file.
    explicit AtomicOutput(std::string destination);
    // Removes the temporary file unless commit() ran.
    ~AtomicOutput();
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;

    int fd() const noexcept { return fd_; }
    // Flushes to disk and renames over the destination; executable: a program Linux can run.
    void commit(bool executable);

private:
    [[noreturn]] void fail(int error) const;
    std::string destination_;
    std::string temporary_;
    int fd_ = -1;
};

}  // namespace expand
