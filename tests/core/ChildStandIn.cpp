// SPDX-License-Identifier: GPL-3.0-or-later
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include <unistd.h>

// Stands in for a program that the layer runs: writes its first argument to standard error, then
// exits with the status that follows "exit", kills itself ("kill"), or serves until it is
// stopped ("serve").
int main(int argc, char** argv) {
    if (argc < 3) return 2;
    std::cerr << argv[1] << '\n' << std::flush;
    const std::string_view then = argv[2];
    if (then == "exit" && argc > 3) return std::atoi(argv[3]);
    if (then == "kill") std::raise(SIGKILL);
    if (then == "serve")
        for (;;) ::pause();
    return 2;
}
