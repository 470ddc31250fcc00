// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/testing/FakeServices.h"

#include "platform/forms/EventLoopWaiting.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <stdexcept>

namespace platform::testing {

// Test doubles for the platform's services: a clock that moves when advance() is called, and
// dialogs that take their answers from a queue. Each timer registers a pointer to its own entry
// with the clock and removes it on destruction, so the clock must outlive its timers.
class ManualTimer final : public ClockTimer {
public:
    ManualTimer(ManualClock& clock, std::function<void()> tick) : clock_(clock) {
        entry_.tick = std::move(tick);
        clock_.entries_.push_back(&entry_);
    }
    ~ManualTimer() override {
        auto& entries = clock_.entries_;
        entries.erase(std::remove(entries.begin(), entries.end(), &entry_), entries.end());
    }
    void start(int intervalMs) override {
        // At least 1, because an interval of 0 would leave the timer due at the same moment and
        // advance() would never end.
        entry_.interval = std::max(intervalMs, 1);
        entry_.due = clock_.now_ + entry_.interval;
        entry_.running = true;
    }
    void stop() override { entry_.running = false; }

private:
    ManualClock& clock_;
    ManualClock::Entry entry_;
};

std::unique_ptr<ClockTimer> ManualClock::createTimer(std::function<void()> tick) {
    return std::make_unique<ManualTimer>(*this, std::move(tick));
}

// Fires due timers in order of time, with now_ set to each one's moment. From 0, advance(100) runs
// a 30 ms timer at 30, 60 and 90 and ends at 100.
void ManualClock::advance(int ms) {
    const long long target = now_ + ms;
    for (;;) {
        Entry* next = nullptr;
        // Searched afresh each round, since a tick may create, stop or destroy timers. On a tie
        // the one created first goes first.
        for (Entry* entry : entries_)
            if (entry->running && entry->due <= target && (!next || entry->due < next->due)) next = entry;
        if (!next) break;
        now_ = next->due;
        // Moved on before the tick runs, so that a start() or stop() inside the tick has the last
        // word.
        next->due += next->interval;
        auto tick = next->tick;  // the tick may destroy its own timer
        tick();
    }
    now_ = std::max(now_, target);  // a tick may have advanced the clock further itself
}

int ManualClock::activeTimers() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [](const Entry* entry) { return entry->running; }));
}

std::optional<QString> ScriptedFileDialogs::show(const FileDialogRequest& request) {
    requests.push_back(request);
    for (;;) {
        if (answers.empty()) throw std::logic_error("no scripted answer for a file dialog");
        auto answer = answers.front();
        answers.pop_front();
        // An empty answer skips the refusal check; a refused one is recorded and the next is
        // tried.
        const std::optional<QString> reason =
            answer && request.refusal ? request.refusal(*answer) : std::nullopt;
        if (!reason) return answer;
        refusals.push_back(*reason);
    }
}

std::optional<QRgb> ScriptedColourDialogs::show(const ColourDialogRequest& request) {
    requests.push_back(request);
    if (answers.empty()) throw std::logic_error("no scripted answer for a colour dialog");
    auto answer = answers.front();
    answers.pop_front();
    return answer;
}

FakeServices::FakeServices() : previous_(services()) {
    installServices({&messageBoxes, &beeper, &launcher, &clock, &fileDialogs, &colourDialogs});
    waitForChildrenInEventLoop();
}

FakeServices::~FakeServices() {
    installServices(previous_);
    // Sleeping returns only when no clock was installed before; otherwise waiting stays with the
    // event loop.
    if (!previous_.clock) waitForChildrenBySleeping();
}

void processDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace platform::testing
