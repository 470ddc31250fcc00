// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/Handlers.h"

#include "platform/base/Failure.h"
#include "platform/image/ExportRegistry.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Services.h"

#include <exception>

namespace platform {

namespace {

bool endedByFailure = false;

QString runTimeErrorText(int number, const QString& description) {
    return QStringLiteral("Run-time error '%1':\n\n%2").arg(number).arg(description);
}

}  // namespace

void reportCurrentFailure() {
    try {
        throw;
    } catch (const Failure& failure) {
        messageBox(runTimeErrorText(failure.number(), QString::fromStdString(failure.description())));
    } catch (const std::bad_alloc&) {
        messageBox(runTimeErrorText(7, QStringLiteral("Out of memory")));
    } catch (const std::exception& error) {
        messageBox(runTimeErrorText(51, QStringLiteral("Internal error: %1").arg(error.what())));
    }
}

// The disk images that the handler reads through QEMU are exported once for all its steps.
void runHandler(const std::function<void()>& handler) {
    try {
        disk::ExportSession exports;
        handler();
        exports.close();
    } catch (...) {
        reportCurrentFailure();
    }
}

void runHandlerOrEnd(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        reportCurrentFailure();
        endedByFailure = true;
        forms().end();
    }
}

int exitStatus(int eventLoopStatus) { return endedByFailure ? 1 : eventLoopStatus; }

void ignoringFailure(const std::function<void()>& step) {
    try {
        step();
    } catch (const Failure&) {
        // Ignored by design of the caller: the next step runs. A fault of the program is not.
    }
}

}  // namespace platform
