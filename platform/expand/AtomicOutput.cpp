#include "AtomicOutput.h"

#include "platform/core/Failure.h"

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace expand {

namespace {

std::filesystem::path folderOf(const std::string& destination) {
    std::filesystem::path folder = std::filesystem::path(destination).parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

mode_t creationMask() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Makes the rename itself durable. The destination is complete by then, so a folder that cannot
// be synced is no reason to report a failure.
void syncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

AtomicOutput::AtomicOutput(std::string destination) : destination_(std::move(destination)) {
    std::string pattern = (folderOf(destination_) / ".expand-XXXXXX").string();
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) fail(errno);
    temporary_ = pattern;
}

AtomicOutput::~AtomicOutput() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void AtomicOutput::commit(bool executable) {
    // A new file gets the permissions that any new file of the user gets.
    mode_t mode = static_cast<mode_t>((executable ? 0777 : 0666) & ~creationMask());
    if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0) fail(errno);
    int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) fail(errno);
    if (::rename(temporary_.c_str(), destination_.c_str()) != 0) fail(errno);
    temporary_.clear();
    syncFolder(folderOf(destination_));
}

void AtomicOutput::fail(int error) const {
    // A missing folder is the destination's path being wrong, not a missing file.
    if (error == ENOENT) throw platform::Failure(platform::FailureCode::PathNotFound, destination_);
    throw platform::Failure::fromErrno(error, destination_);
}

}  // namespace expand
