#pragma once

// A desktop session that ends (SIGTERM, SIGHUP) or an interrupt (SIGINT) ends the program as
// End does, so that its windows clean up after themselves (the test viewer's temporary file).
namespace platform {

void endProgramOnTerminationSignals();

}  // namespace platform
