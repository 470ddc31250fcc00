// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/ImageExport.h"

#include "platform/image/BackingChain.h"
#include "platform/process/ChildProgram.h"
#include "platform/process/ServingChild.h"
#include "platform/base/Failure.h"
#include "platform/image/ImageMessages.h"
#include "platform/image/ImageRepair.h"
#include "platform/image/OtherWriters.h"
#include "platform/base/Posix.h"
#include "platform/base/Processes.h"
#include "platform/base/ProgramSearch.h"
#include "platform/base/QemuOptions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <algorithm>
#include <atomic>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <utility>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace platform::disk {

namespace {

// libfuse finds fusermount3 on this PATH when the user is not root.
const std::vector<std::string> kHelperEnvironment = {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
constexpr std::chrono::milliseconds kExportTimeLimit{30000};
constexpr const char* kViewName = "disk.raw";

// A FUSE file system is mounted on the view: another device, or one whose daemon is gone.
bool isMounted(const fs::path& view) {
    struct stat file {
    }, folder{};
    if (::stat(view.parent_path().c_str(), &folder) != 0) return false;
    if (::stat(view.c_str(), &file) != 0) return errno == ENOTCONN;
    return file.st_dev != folder.st_dev;
}

Failure unmountFailure(const fs::path& view, const std::string& reason) {
    return Failure(FailureCode::DeviceIo, view.string(), "it could not be unmounted: " + reason);
}

void unmount(const fs::path& view) {
    if (!isMounted(view)) return;
    ChildResult result;
    try {
        result = runChild({{"fusermount3", "-u", "-z", view.string()}, kHelperEnvironment, {}});
    } catch (const Failure&) {
        throw unmountFailure(view, "fusermount3 is missing: install the package fuse3");
    }
    if (!result.succeeded())
        throw unmountFailure(view, result.timedOut ? "fusermount3 did not finish" : result.errors);
}

void removeFolder(const fs::path& folder) {
    std::error_code ignored;
    fs::remove(folder / kViewName, ignored);
    fs::remove(folder, ignored);
}

// Named "<pid>.<number>" after the process that makes it, so that a later start can tell whether
// its maker still runs.
fs::path newExportFolder() {
    static std::atomic<unsigned> made{0};  // threads may export at once
    fs::path folder = exportsFolder() / (std::to_string(::getpid()) + "." + std::to_string(++made));
    if (::mkdir(folder.c_str(), 0700) != 0) throw Failure::fromErrno(errno, folder.string());
    const FileDescriptor view(
        ::open((folder / kViewName).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600));
    if (!view.valid()) {
        const int error = errno;
        removeFolder(folder);
        throw Failure::fromErrno(error, folder.string());
    }
    return folder;
}

std::vector<std::string> daemonArguments(const fs::path& image, const std::string& driver, Access access,
                                         const fs::path& view) {
    const bool writable = access == Access::Write;
    // A reader shares the image with whoever has it, at every level of the node graph.
    const std::string mode = writable ? ",read-only=off" : ",read-only=on,force-share=on";
    return {"qemu-storage-daemon",
            "--blockdev",
            "driver=file,node-name=file,locking=on,filename=" + qemuOptionValue(image.string()) + mode,
            "--blockdev",
            "driver=" + driver + ",node-name=disk,file=file" + mode,
            "--export",
            "type=fuse,id=view,node-name=disk,allow-other=off,mountpoint=" +
                qemuOptionValue(view.string()) + (writable ? ",writable=on" : ",writable=off")};
}

// "qemu-storage-daemon: --blockdev driver=...: Could not open ...": the reason after our own
// argument.
std::string daemonReason(const std::string& messages, const std::vector<std::string>& arguments) {
    std::string reason = messages;
    for (const std::string& argument : arguments)
        if (const std::size_t at = reason.find(argument + ": "); at != std::string::npos)
            reason = reason.substr(at + argument.size() + 2);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
    for (char& c : reason)
        if (c == '\n') c = ' ';
    return reason.empty() ? "qemu-storage-daemon could not export it" : reason;
}

bool tellsOfLock(const std::string& reason) {
    return reason.find("Failed to get") != std::string::npos && reason.find("lock") != std::string::npos;
}

Failure notOurs(const fs::path& folder, const std::string& reason) {
    return Failure(FailureCode::PermissionDenied, folder.string(), reason);
}

// O_NOFOLLOW with O_DIRECTORY refuses a link as ENOTDIR or ELOOP.
Failure notAFolder(const fs::path& folder, int error) {
    std::error_code unreadable;
    if (fs::is_symlink(fs::symlink_status(folder, unreadable)))
        return notOurs(folder, "it is a symbolic link, to " +
                                   fs::read_symlink(folder, unreadable).string() +
                                   ", not a folder of the user's own");
    if (error == ENOTDIR) return notOurs(folder, "it is not a folder");
    return Failure::fromErrno(error, folder.string());
}

// A link, a folder that someone else made or one that others may write in is not ours to mount
// in. One of the user's own that others may only enter is closed to them: nothing in it can be
// theirs.
void requireOwnFolder(const fs::path& folder) {
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) throw notAFolder(folder, errno);
    struct stat info {};
    int error = ::fstat(fd.get(), &info) == 0 ? 0 : errno;
    const bool onlyEnterable =
        info.st_uid == ::getuid() && (info.st_mode & 077) != 0 && (info.st_mode & 022) == 0;
    if (error == 0 && onlyEnterable && ::fchmod(fd.get(), 0700) != 0) error = errno;
    fd.close();
    if (error != 0) throw Failure::fromErrno(error, folder.string());
    if (info.st_uid != ::getuid())
        throw notOurs(
            folder, "the folder is not the user's own: user " + std::to_string(info.st_uid) + " owns it");
    if ((info.st_mode & 022) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        throw notOurs(folder, std::string("its mode ") + mode + " lets others write in it");
    }
}

// Emulators that take no lock would not notice QEMU's either: a writable export is refused while
// another program has the image open for writing. They are looked for while the daemon starts.
std::future<bool> lookForOtherWriters(const fs::path& image, Access access, int daemon) {
    const auto look = [image, daemon] { return writtenByAnotherProcess(image, {daemon}); };
    if (access == Access::Read) return std::async(std::launch::deferred, [] { return false; });
    try {
        return std::async(std::launch::async, look);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, look);  // no thread to be had: after the start
    }
}

}  // namespace

struct RawExport::Daemon {
    explicit Daemon(const ChildRequest& request) : child(request) {}
    ServingChild child;
};

std::optional<std::string> missingExportHelper() {
    if (!findOnPath("qemu-storage-daemon")) return "qemu-storage-daemon (the package qemu-system-common)";
    // Root mounts without it.
    if (::geteuid() != 0 && !findOnPath("fusermount3")) return "fusermount3 (the package fuse3)";
    if (::access("/dev/fuse", R_OK | W_OK) != 0) return "FUSE (/dev/fuse)";
    return std::nullopt;
}

fs::path exportsFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    fs::path folder;
    if (runtime && *runtime && fs::is_directory(runtime, error)) {
        folder = fs::path(runtime) / "vantrel-exports";
    } else {
        const char* temporary = std::getenv("TMPDIR");
        folder = fs::path(temporary && *temporary ? temporary : "/tmp") /
                 ("vantrel-exports-" + std::to_string(::getuid()));
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw Failure::fromErrno(errno, folder.string());
    requireOwnFolder(folder);
    return folder;
}

void removeStaleExports() {
    std::error_code error;
    std::string unmountFailed;
    for (fs::directory_iterator it(exportsFolder(), error), end; !error && it != end;
         it.increment(error)) {
        const std::optional<pid_t> maker = processOfFolder(it->path(), "", '.');
        if (maker && processRuns(*maker)) continue;
        try {
            unmount(it->path() / kViewName);
            removeFolder(it->path());
        } catch (const Failure& failure) {
            if (unmountFailed.empty()) unmountFailed = failure.description();
        }
    }
    if (!unmountFailed.empty())
        throw Failure(FailureCode::DeviceIo, exportsFolder().string(), unmountFailed);
}

RawExport::RawExport(const fs::path& image, ImageKind kind, Access access, const std::string& userPath)
    : RawExport(image, kind, access, userPath, [&](const std::function<void()>& alongside) {
          return qemuFilesOf(image, kind, userPath, alongside);
      }) {}

RawExport::RawExport(const fs::path& image, ImageKind kind, Access access, const std::string& userPath,
                     const CheckedChain& checkedChain)
    : access_(access) {
    static std::atomic<bool> staleRemoved{false};
    if (!staleRemoved.exchange(true)) removeStaleExports();
    if (const std::optional<std::string> missing = missingExportHelper())
        throw Failure(FailureCode::DeviceIo, userPath, "the export needs " + *missing + " installed");
    // The daemon is given the image only once every file that QEMU would open for it passes; what
    // a write cut short left is looked for meanwhile.
    std::optional<CheckFinding> found;
    const auto lookForDamage = [&] { found = checkBeforeWriting(image, kind, userPath); };
    backingFiles_ =
        checkedChain(access == Access::Write ? lookForDamage : std::function<void()>()).backingFiles;
    if (access == Access::Write) repairLeaksBeforeWriting(image, kind, userPath, found);
    folder_ = newExportFolder();
    view_ = folder_ / kViewName;
    const std::vector<std::string> arguments = daemonArguments(image, qemuDriver(kind), access, view_);
    try {
        daemon_ =
            std::make_unique<Daemon>(ChildRequest{arguments, kHelperEnvironment, {}, kExportTimeLimit});
    } catch (const Failure&) {
        removeFolder(folder_);
        throw;
    }
    std::future<bool> othersWriting = lookForOtherWriters(image, access, daemon_->child.pid());
    const ServingChild::Wait waited = daemon_->child.waitUntil([&] { return isMounted(view_); });
    if (waited == ServingChild::Wait::Ready && !othersWriting.get()) return;
    const std::string reason = waited == ServingChild::Wait::TimedOut
                                   ? "qemu-storage-daemon did not export it within 30 seconds"
                                   : daemonReason(daemon_->child.messages(), arguments);
    abandon();
    if (waited == ServingChild::Wait::Ready || tellsOfLock(reason))
        throw Failure(FailureCode::PermissionDenied, userPath, inUseMessage(image));
    throw qemuCannotOpen(image, kind, reason, userPath);
}

void RawExport::abandon() {
    daemon_.reset();
    try {
        unmount(view_);
    } catch (const Failure&) {
        // The export's own failure is the one to tell.
    }
    removeFolder(folder_);
}

RawExport::~RawExport() {
    try {
        close();
    } catch (const Failure&) {
        // Left for the next start to clean.
    }
}

int RawExport::daemonProcess() const noexcept { return daemon_ ? daemon_->child.pid() : -1; }

void RawExport::close() {
    if (!daemon_) return;
    daemon_->child.stop();
    daemon_.reset();
    unmount(view_);
    removeFolder(folder_);
}

}  // namespace platform::disk
