// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/Timer.h"

#include "platform/forms/EventLoopWaiting.h"
#include "platform/forms/Services.h"

#include <utility>

namespace platform {

// Passes ticks of the clock service on as a Qt signal, held back while a child is awaited. The
// services must be installed before a timer is constructed, since the constructor takes its clock
// from them.
Timer::Timer(QObject* parent, int intervalMs, bool enabled)
    : QObject(parent),
      clock_(services().clock->createTimer([this] { fallDue(); })),
      interval_(intervalMs) {
    setEnabled(enabled);
}

Timer::~Timer() = default;

void Timer::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled)
        clock_->start(interval_);
    else
        clock_->stop();
}

void Timer::fallDue() {
    if (std::exchange(tickOwed_, true)) return;
    afterChildWait(this, [this] {
        // Cleared before the signal, so that a tick falling due inside a handler is owed anew.
        tickOwed_ = false;
        // The timer may have been disabled while the tick was owed.
        if (enabled_) emit tick();
    });
}

}  // namespace platform
