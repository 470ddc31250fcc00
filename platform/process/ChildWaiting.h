// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>

// How the layer waits for outside programs (its children, a FIFO's other end), and for how long
// at most. While it waits, the waiting in force gets a turn at least once a frame, so that a
// program with windows keeps its event loop going.
namespace platform {

inline constexpr std::chrono::milliseconds kChildTimeLimit{60000};

// The default only sleeps; a program with windows installs one that turns its event loop and runs
// the limits on its own clock. That turn happens inside the handler that started the child, which
// is paused mid-way: whatever the turn runs must leave that handler's state as it was (the rule
// for windows, and what it holds back, is in platform/forms/EventLoopWaiting.h).
class ChildWaiting {
public:
    virtual ~ChildWaiting() = default;
    // Called at least once a frame while a child runs.
    virtual void idle() = 0;
    // A time limit that starts now; the function tells whether it has run out.
    virtual std::function<bool()> startLimit(std::chrono::milliseconds limit) = 0;
};

// The waiting in force; nullptr restores the default.
void installChildWaiting(ChildWaiting* waiting);
// The waiting in force. Read by every thread that waits on a child (the logo maker's worker too).
ChildWaiting& childWaiting();

}  // namespace platform
