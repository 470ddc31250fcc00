// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <memory>

namespace platform {

class ClockTimer;

// The Timer control: ticks every Interval milliseconds while Enabled, through the clock
// service, so tests fire it in virtual time. A tick that falls due while a handler waits for a
// child comes once the wait is over, one for all that fell due meanwhile (EventLoopWaiting.h).
class Timer : public QObject {
    Q_OBJECT

public:
    Timer(QObject* parent, int intervalMs, bool enabled = true);
    ~Timer() override;

    int interval() const { return interval_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

signals:
    void tick();

private:
    void fallDue();

    std::unique_ptr<ClockTimer> clock_;
    int interval_;
    bool enabled_ = false;
    bool tickOwed_ = false;
};

}  // namespace platform
