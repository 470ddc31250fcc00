// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A desktop session that ends (SIGTERM, SIGHUP) or an interrupt (SIGINT) ends the program as
// End does, so that its windows clean up after themselves (the test viewer's temporary file).
namespace platform {

void endProgramOnTerminationSignals();

// Call last, after the clean-up: a program that such a signal ended ends by that signal again, so
// that its parent (a session manager, a shell, systemd) sees why it ended. Otherwise returns.
void endBySignalThatEndedTheProgram();

}  // namespace platform
