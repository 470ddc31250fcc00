// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzSupport.h"

#include <QApplication>

#include <cstdlib>

namespace fuzzing {

// Creates the QApplication once and never deletes it; argc and argv are static because it keeps
// referring to them.
void ensureApplication() {
    if (QCoreApplication::instance()) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

}  // namespace fuzzing
