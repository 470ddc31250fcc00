// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/Timer.h"

#include "platform/forms/Services.h"

namespace platform {

Timer::Timer(QObject* parent, int intervalMs, bool enabled)
    : QObject(parent),
      clock_(services().clock->createTimer([this] { emit tick(); })),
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

}  // namespace platform
