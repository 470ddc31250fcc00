// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/TerminationSignals.h"

#include "platform/forms/Forms.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

int wakeUp[2] = {-1, -1};
int endingSignal = 0;  // the first signal that ended the program, read in the event loop

// Only async-signal-safe work here: the event loop does the rest.
extern "C" void onTerminationSignal(int signal) {
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(wakeUp[1], &byte, 1);
}

}  // namespace

void endProgramOnTerminationSignals() {
    if (::pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        unsigned char byte = 0;
        while (::read(wakeUp[0], &byte, 1) > 0)
            if (endingSignal == 0) endingSignal = byte;
        forms().end();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) sigaction(signal, &action, nullptr);
}

void endBySignalThatEndedTheProgram() {
    if (endingSignal == 0) return;
    std::signal(endingSignal, SIG_DFL);
    std::raise(endingSignal);
}

}  // namespace platform
