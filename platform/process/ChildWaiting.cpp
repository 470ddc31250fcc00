// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/process/ChildWaiting.h"

#include <atomic>

namespace platform {

namespace {

// Keeps the waiting in force in one process-wide atomic pointer, which installChildWaiting() sets
// and childWaiting() reads. While it is null, childWaiting() gives this default, whose turns do
// nothing and whose limits run on the steady clock.
class SleepingWait final : public ChildWaiting {
public:
    void idle() override {}
    std::function<bool()> startLimit(std::chrono::milliseconds limit) override {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // The deadline is captured by value, so the function does not depend on this object, and
        // setting the system clock does not move it.
        return [deadline] { return std::chrono::steady_clock::now() >= deadline; };
    }
};

std::atomic<ChildWaiting*>& installedWaiting() {
    static std::atomic<ChildWaiting*> waiting{nullptr};
    return waiting;
}

}  // namespace

void installChildWaiting(ChildWaiting* replacement) { installedWaiting().store(replacement); }

ChildWaiting& childWaiting() {
    static SleepingWait sleeping;
    // The pointer is borrowed: an installed waiting must outlive every use of the reference
    // returned here.
    ChildWaiting* installed = installedWaiting().load();
    return installed ? *installed : sleeping;
}

}  // namespace platform
