// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <memory>

namespace platform {

class ClockTimer;

// The Timer control: ticks every Interval milliseconds while Enabled, through the clock
// service, so tests fire it in virtual time.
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
    std::unique_ptr<ClockTimer> clock_;
    int interval_;
    bool enabled_ = false;
};

}  // namespace platform
