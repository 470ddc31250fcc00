// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// While the layer waits for a helper program, the event loop keeps turning (windows repaint,
// timers fire; the user's input waits until the step is done), and the helper's time limit runs
// on the layer's clock, so that tests run it in virtual time.
namespace platform {

void waitForChildrenInEventLoop();
void waitForChildrenBySleeping();

}  // namespace platform
