// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/EventLoopWaiting.h"

#include "platform/core/ChildProgram.h"
#include "platform/forms/Services.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>

namespace platform {

namespace {

class EventLoopWaiting final : public ChildWaiting {
public:
    void idle() override {
        const QCoreApplication* application = QCoreApplication::instance();
        // Without an application, or on a thread other than the application's, this returns at
        // once and no events are processed.
        if (application && application->thread() == QThread::currentThread())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    // The timer's callback sets the shared flag and the returned function reads it; that function
    // also keeps the timer alive. With a limit of 5000 it returns false until the tick at 5000 ms,
    // then true from there on. A timer driven by the event loop needs idle to keep that loop
    // turning.
    std::function<bool()> startLimit(std::chrono::milliseconds limit) override {
        auto passed = std::make_shared<bool>(false);
        std::shared_ptr<ClockTimer> timer = services().clock->createTimer([passed] { *passed = true; });
        timer->start(static_cast<int>(limit.count()));
        return [passed, timer] { return *passed; };
    }
};

}  // namespace

void waitForChildrenInEventLoop() {
    static EventLoopWaiting waiting;
    installChildWaiting(&waiting);
}

void waitForChildrenBySleeping() { installChildWaiting(nullptr); }

}  // namespace platform
