// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>

// While the layer waits for a helper program, the event loop keeps turning inside the handler
// that started it (ChildWaiting.h): windows repaint, and the helper's time limit runs on the
// layer's clock, so that tests run it in virtual time. Nothing that turn runs may change the
// state that the waiting handler resumes with, so meanwhile:
// - the user's input (keys, clicks, close requests) waits until the step is done, and drops are
//   refused (their data is the other program's and cannot wait);
// - socket notifiers wait (Boot Preview's QMP, the termination signals);
// - what would change a window's state waits until the wait is over (afterChildWait): Timer
//   ticks (one tick for all that fell due) and the logo maker's answers.
namespace platform {

void waitForChildrenInEventLoop();
void waitForChildrenBySleeping();

// True while the windows' thread turns its event loop for a child: a handler waits mid-way.
bool waitingForChild();

// Runs `call` at once, or, while the windows' thread waits for a child, once the wait is over
// and the event loop turns again; not at all when `context` has gone by then.
void afterChildWait(QObject* context, std::function<void()> call);

}  // namespace platform
