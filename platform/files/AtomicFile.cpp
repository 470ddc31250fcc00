// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/AtomicFile.h"

#include "platform/base/Posix.h"
#include "platform/base/ReadOnly.h"

#include "platform/files/DosPath.h"
#include "platform/files/FileFailures.h"
#include "platform/files/PartialFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace platform::files {

namespace {

// The file that a chain of symlinks ends at, whether or not it exists.
fs::path linkedFile(fs::path path, const std::string& userPath) {
    // The first path that read_symlink() cannot read as a link ends the chain, be it a plain file
    // or a name that does not exist yet. The cap stops links that point at each other, which end
    // as ELOOP.
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code notALink;
        const fs::path next = fs::read_symlink(path, notALink);
        if (notALink) return path;
        // A relative link counts from the folder that holds it, not from the current one: /a/l
        // naming ../b/f becomes /a/../b/f.
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    throw Failure::fromErrno(ELOOP, userPath);
}

bool isRegularFileOrMissing(const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) != 0 || S_ISREG(info.st_mode);
}

}  // namespace

AtomicFile::AtomicFile(std::string_view targetDosPath, ClosedFolder closedFolder)
    : AtomicFile(std::string(targetDosPath), locateDosPath(targetDosPath), closedFolder) {}

AtomicFile AtomicFile::atHostPath(const fs::path& target) {
    return AtomicFile(target.string(), DosLocation{target, std::nullopt, {}}, ClosedFolder::Fail);
}

AtomicFile::AtomicFile(std::string userPath, DosLocation location, ClosedFolder closedFolder)
    : userPath_(std::move(userPath)) {
    // A path inside an image is no host path, so the link walk and the checks below are skipped
    // for it, as commit() skips its own check.
    if (location.volume) {
        target_ = location.volume->image;
        onVolume_ = true;
        staging_ =
            std::make_unique<VolumeStaging>(*location.volume, std::move(location.inVolume), userPath_);
        return;
    }
    // Links are followed first, so that the check, the sweep and the staging all work on the file
    // that is replaced, not on the link.
    target_ = linkedFile(location.host, userPath_);
    refuseProtectedTarget();
    // A FIFO's or a device's folder (/dev) is no place of the writer's.
    if (isRegularFileOrMissing(target_)) removeStalePartialFiles(folderOf(target_));
    staging_ = stageHostFile(HostTarget{target_, userPath_}, closedFolder);
}

AtomicFile::~AtomicFile() = default;

void AtomicFile::refuseProtectedTarget() const {
    struct stat info {};
    if (::stat(target_.c_str(), &info) != 0) {
        if (errno == ENOENT) return;  // a new file; its folder is checked when the file is made
        throw failureFor(errno, target_, userPath_);
    }
    if (S_ISDIR(info.st_mode)) throw Failure::fromErrno(EISDIR, userPath_);
    if (const std::string reason = readOnlyReason(target_); !reason.empty())
        throw Failure(FailureCode::PermissionDenied, userPath_, reason);
}

void AtomicFile::write(std::span<const std::uint8_t> bytes) {
    // The system may take fewer bytes than it is given: if 4 of 10 go out, the next round offers
    // the last 6.
    while (!bytes.empty()) {
        const ssize_t written =
            retryInterrupted([&] { return ::write(staging_->fd(), bytes.data(), bytes.size()); });
        if (written < 0) throw Failure::fromErrno(errno, userPath_);
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

void AtomicFile::commit(Kind kind) {
    // The constructor checked this too, but the target may have turned read-only, or become a
    // folder, while the content was being written.
    if (!onVolume_) refuseProtectedTarget();
    staging_->commit(kind);
}

}  // namespace platform::files
