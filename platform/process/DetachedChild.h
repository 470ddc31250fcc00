// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts a program that lives on its own (xdg-open, the help viewer): with an argument list
// (arguments[0] is the program, found on PATH or by its path) and the layer's own environment,
// neither waited for nor ended with the layer, and never left for the layer to collect. Throws
// Failure 53 naming the program when it cannot be started.
void startDetached(const std::vector<std::string>& arguments);

}  // namespace platform
