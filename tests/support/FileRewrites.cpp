// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileRewrites.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

FileRewrites::FileRewrites(const std::filesystem::path& file)
    : name_(file.filename()), inotify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // The kernel folds an event into an unread one just like it, and the renames onto one name
    // are all alike; the moves away from each rewrite's own partial name keep them apart.
    if (inotify_ < 0 ||
        inotify_add_watch(inotify_, file.parent_path().c_str(), IN_MOVED_FROM | IN_MOVED_TO) < 0)
        ADD_FAILURE() << "cannot watch " << file << ": " << std::strerror(errno);
}

FileRewrites::~FileRewrites() {
    if (inotify_ >= 0) ::close(inotify_);
}

int FileRewrites::count() {
    alignas(inotify_event) std::array<char, 4096> events{};
    for (;;) {
        const ssize_t length = ::read(inotify_, events.data(), events.size());
        if (length <= 0) break;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events.data() + at);
            if ((event->mask & IN_MOVED_TO) != 0 && event->len > 0 && name_ == event->name) ++count_;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return count_;
}
