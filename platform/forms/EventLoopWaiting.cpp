// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/EventLoopWaiting.h"

#include "platform/process/ChildWaiting.h"
#include "platform/forms/Services.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>

namespace platform {

namespace {

bool onTheWindowsThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application && application->thread() == QThread::currentThread();
}

// The windows' thread turns its event loop and keeps its limits on the program's clock; a worker
// thread (the logo maker's) has neither, and waits as the layer does without windows.
class EventLoopWaiting final : public ChildWaiting {
public:
    void idle() override {
        if (onTheWindowsThread()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    std::function<bool()> startLimit(std::chrono::milliseconds limit) override {
        if (!onTheWindowsThread()) {
            const auto deadline = std::chrono::steady_clock::now() + limit;
            return [deadline] { return std::chrono::steady_clock::now() >= deadline; };
        }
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
