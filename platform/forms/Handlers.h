// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>

// The boundary around every event handler: a failure that the handler does not catch shows
// "Run-time error 'N':" with its description, captioned with the program's title, and abandons
// that handler; the program keeps running.
namespace platform {

void runHandler(const std::function<void()>& handler);

// Shows the run-time error box for whatever failure is in flight (call from a catch block).
void reportCurrentFailure();

// The same, for failures that must end the program (the main window could not be created).
void runHandlerOrEnd(const std::function<void()>& handler);

// What main() returns after the event loop: never 0 once a failure has ended the program.
int exitStatus(int eventLoopStatus);

// Ignores the layer's failures step by step: a step that fails is skipped, and the next one runs.
// Any other exception (a fault, memory exhausted) goes on to the handler's boundary.
void ignoringFailure(const std::function<void()>& step);

// Connects a control's event to a window's handler through the boundary.
template <typename Sender, typename Signal, typename Receiver>
void connectHandler(Sender* sender, Signal signal, Receiver* receiver, void (Receiver::*handler)()) {
    QObject::connect(sender, signal, receiver,
                     [receiver, handler] { runHandler([&] { (receiver->*handler)(); }); });
}

}  // namespace platform
