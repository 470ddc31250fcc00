// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/ExportRegistry.h"

#include "platform/base/Failure.h"
#include "platform/image/ImageExport.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace fs = std::filesystem;

namespace platform::disk {

namespace {

// An export is handed only to the thread that opened it: its daemon ends with that thread
// (ServingChild), so that another thread's holder would be left reading from nothing. The map is
// the process's, under its mutex; the sessions are each thread's own.
struct Registered {
    std::weak_ptr<RawExport> read, write;
};

struct Registry {
    std::mutex mutex;
    std::map<std::pair<std::uint64_t, fs::path>, Registered> exports;  // by thread and image
};

Registry& registry() {
    static Registry instance;
    return instance;
}

struct ThreadExports {
    const std::uint64_t thread = nextThread();
    std::vector<std::shared_ptr<RawExport>> held;  // by the outermost session
    std::map<fs::path, QemuFiles> chains;          // checked in the session
    int sessions = 0;

    static std::uint64_t nextThread() {
        static std::atomic<std::uint64_t> made{0};
        return ++made;  // never reused, unlike a std::thread::id
    }
};

ThreadExports& thisThread() {
    thread_local ThreadExports exports;
    return exports;
}

// What was read through the image's read-only exports is out of date after a write: they end
// with their last holders, and the reads that follow the write open new ones.
void forgetReadsOf(Registry& all, const fs::path& image) {
    for (auto& [key, registered] : all.exports)
        if (key.second == image) registered.read.reset();
}

// What QEMU would open for the image, decided once a session; `alongside` runs each time.
QemuFiles checkedChainOf(const fs::path& image, ImageKind kind, const std::string& userPath,
                         const std::function<void()>& alongside) {
    ThreadExports& mine = thisThread();
    if (mine.sessions == 0) return qemuFilesOf(image, kind, userPath, alongside);
    if (const auto checked = mine.chains.find(image); checked != mine.chains.end()) {
        if (alongside) alongside();
        return checked->second;
    }
    QemuFiles files = qemuFilesOf(image, kind, userPath, alongside);
    mine.chains.emplace(image, files);
    return files;
}

}  // namespace

std::shared_ptr<RawExport> exportOf(const fs::path& image, ImageKind kind, Access access,
                                    const std::string& userPath) {
    Registry& all = registry();
    ThreadExports& mine = thisThread();
    const std::pair key{mine.thread, image};
    {
        const std::lock_guard lock(all.mutex);
        std::erase_if(all.exports, [](const auto& entry) {
            return entry.second.read.expired() && entry.second.write.expired();
        });
        Registered& registered = all.exports[key];
        if (std::shared_ptr<RawExport> writable = registered.write.lock()) return writable;
        if (access == Access::Read) {
            if (std::shared_ptr<RawExport> readable = registered.read.lock()) return readable;
        } else {
            if (const std::shared_ptr<RawExport> stale = registered.read.lock())
                std::erase(mine.held, stale);
            forgetReadsOf(all, image);
        }
    }
    // Opened outside the lock: the daemon may take seconds, and only this thread waits for it.
    // Outside a session a writable export ends with the write, so that QEMU's lock is held no
    // longer than that; within one, with the session's action.
    auto opened = std::make_shared<RawExport>(image, kind, access, userPath,
                                              [&](const std::function<void()>& alongside) {
                                                  return checkedChainOf(image, kind, userPath, alongside);
                                              });
    {
        const std::lock_guard lock(all.mutex);
        Registered& registered = all.exports[key];
        (access == Access::Read ? registered.read : registered.write) = opened;
    }
    if (mine.sessions > 0) mine.held.push_back(opened);
    return opened;
}

std::vector<int> exportDaemonProcesses() {
    Registry& all = registry();
    const std::lock_guard lock(all.mutex);
    std::vector<int> processes;
    for (const auto& [key, registered] : all.exports)
        for (const std::weak_ptr<RawExport>& held : {registered.read, registered.write})
            if (const std::shared_ptr<RawExport> view = held.lock(); view && view->daemonProcess() > 0)
                processes.push_back(view->daemonProcess());
    return processes;
}

ExportSession::ExportSession() { ++thisThread().sessions; }

bool ExportSession::isOpen() { return thisThread().sessions > 0; }

ExportSession::~ExportSession() {
    try {
        close();
    } catch (const Failure&) {
        // Left for the next start to clean.
    }
    --thisThread().sessions;
}

namespace {

// The exports that no one but the session holds, taken out of the registry so that no lookup
// finds them while they close; the others end with their last holders.
std::vector<std::shared_ptr<RawExport>> unshared(std::vector<std::shared_ptr<RawExport>> held) {
    Registry& all = registry();
    const std::lock_guard lock(all.mutex);
    std::erase_if(held, [](const std::shared_ptr<RawExport>& each) { return each.use_count() > 1; });
    const auto isHeld = [&](const std::weak_ptr<RawExport>& each) {
        return std::find(held.begin(), held.end(), each.lock()) != held.end();
    };
    for (auto& [key, registered] : all.exports) {
        if (isHeld(registered.read)) registered.read.reset();
        if (isHeld(registered.write)) registered.write.reset();
    }
    return held;
}

}  // namespace

void ExportSession::close() {
    ThreadExports& mine = thisThread();
    if (mine.sessions != 1) return;
    mine.chains.clear();
    std::vector<std::shared_ptr<RawExport>> closing = unshared(std::exchange(mine.held, {}));
    std::optional<Failure> firstFailure;
    std::for_each(closing.rbegin(), closing.rend(), [&](const std::shared_ptr<RawExport>& each) {
        try {
            each->close();
        } catch (const Failure& failure) {
            if (!firstFailure) firstFailure = failure;
        }
    });
    closing.clear();
    if (firstFailure) throw *firstFailure;
}

}  // namespace platform::disk
