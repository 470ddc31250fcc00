// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdlib>
#include <iostream>

// Stands in for expand: exits with the status that its first argument gives, with words that
// name no problem, so that a caller can only go by the status.
int main(int argc, char** argv) {
    std::cerr << "expand: words that name no problem\n";
    return argc > 1 ? std::atoi(argv[1]) : 1;
}
