// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/PartialFiles.h"

#include "platform/base/Processes.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::files {

namespace {

constexpr std::string_view kMarker = ".partial-";
constexpr std::size_t kRandomDigits = 8;

// A slot is claimed before its path is written and published after, for the handler to read.
enum SlotState : int { kFree, kClaimed, kPublished };
struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX] = {};
};
std::array<Slot, 16> slots;

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGHUP, SIGINT};
std::mutex installing;

// Runs in the signal's context: unlink, sigaction and raise are async-signal-safe.
extern "C" void removePartialFilesAndEnd(int signal) {
    for (Slot& slot : slots)
        if (slot.state.load(std::memory_order_acquire) == kPublished) ::unlink(slot.path);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(signal, &standard, nullptr);
    // Delivered once this handler returns: the end of the process, as without the handler.
    ::raise(signal);
}

// Only where the signal would end the process at once: a program that handles it (ending in
// order, its writes completed or dropped) or ignores it keeps its own way.
void installHandlers() {
    const std::lock_guard lock(installing);
    for (const int signal : kSignals) {
        struct sigaction current {};
        ::sigaction(signal, nullptr, &current);
        if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction ours {};
        ours.sa_handler = &removePartialFilesAndEnd;
        sigfillset(&ours.sa_mask);
        ours.sa_flags = SA_RESTART;
        ::sigaction(signal, &ours, nullptr);
    }
}

int claimSlot(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        int expected = kFree;
        if (!slots[i].state.compare_exchange_strong(expected, kClaimed, std::memory_order_acquire))
            continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        slots[i].state.store(kPublished, std::memory_order_release);
        return static_cast<int>(i);
    }
    return -1;
}

// The process that named the partial file, if the name is one of ours.
std::optional<pid_t> ownerOf(std::string_view name) {
    const std::size_t marker = name.rfind(kMarker);
    if (name.empty() || name.front() != '.' || marker == std::string_view::npos) return {};
    const std::string_view tail = name.substr(marker + kMarker.size());
    const std::size_t dash = tail.find('-');
    if (dash == std::string_view::npos || tail.size() - dash - 1 != kRandomDigits) return {};
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(tail.data(), tail.data() + dash, pid);
    if (error != std::errc() || end != tail.data() + dash || pid <= 0) return {};
    return pid;
}

}  // namespace

fs::path partialFileName(const fs::path& target) {
    char random[kRandomDigits + 1];
    std::snprintf(random, sizeof random, "%08x", std::random_device{}());
    const std::string name = "." + target.filename().string() + std::string(kMarker) +
                             std::to_string(::getpid()) + "-" + random;
    return target.parent_path() / name;
}

RegisteredPartialFile::RegisteredPartialFile(const fs::path& file) : slot_(claimSlot(file.string())) {
    // Without a slot the file is still removed when stale.
    if (slot_ >= 0) installHandlers();
}

RegisteredPartialFile::~RegisteredPartialFile() {
    if (slot_ >= 0) slots[static_cast<std::size_t>(slot_)].state.store(kFree, std::memory_order_release);
}

void removeStalePartialFiles(const fs::path& folder) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::optional<pid_t> owner = ownerOf(it->path().filename().string());
        std::error_code ignored;
        if (owner && !processRuns(*owner) && it->is_regular_file(ignored)) fs::remove(it->path(), ignored);
    }
}

}  // namespace platform::files
