// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/EventLoopWaiting.h"

#include "platform/forms/Services.h"
#include "platform/process/ChildWaiting.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>

#include <memory>
#include <utility>
#include <vector>

namespace platform {

namespace {

bool onTheWindowsThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application && application->thread() == QThread::currentThread();
}

int turnsForChildren = 0;  // the windows' thread's only

struct DeferredCall {
    QPointer<QObject> context;
    std::function<void()> call;
};

std::vector<DeferredCall>& deferredCalls() {
    static std::vector<DeferredCall> calls;
    return calls;
}

// Posted again after each turn: the next turn that finds the wait still going keeps them again.
void postDeferredCalls() {
    for (DeferredCall& deferred : std::exchange(deferredCalls(), {})) {
        if (!deferred.context) continue;
        QObject* context = deferred.context.data();
        QMetaObject::invokeMethod(
            context, [context, call = std::move(deferred.call)] { afterChildWait(context, call); },
            Qt::QueuedConnection);
    }
}

// A drop that the window system hands over mid-wait is refused, as a busy program's would be.
class DropRefusal final : public QObject {
protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return QObject::eventFilter(receiver, event);
        event->ignore();
        return true;
    }
};

void turnForChild() {
    DropRefusal refusal;
    QCoreApplication::instance()->installEventFilter(&refusal);
    ++turnsForChildren;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::ExcludeSocketNotifiers);
    --turnsForChildren;
    if (turnsForChildren == 0) postDeferredCalls();
}

// The windows' thread turns its event loop and keeps its limits on the program's clock; a worker
// thread (the logo maker's) has neither, and waits as the layer does without windows.
class EventLoopWaiting final : public ChildWaiting {
public:
    void idle() override {
        if (onTheWindowsThread()) turnForChild();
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

bool waitingForChild() { return onTheWindowsThread() && turnsForChildren > 0; }

void afterChildWait(QObject* context, std::function<void()> call) {
    if (!waitingForChild()) {
        call();
        return;
    }
    deferredCalls().push_back({context, std::move(call)});
}

}  // namespace platform
