// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramFixture.h"

#include <QCoreApplication>

// Makes the sandbox C: drive before a test, and afterwards ends the forms and runs the deletes
// still deferred.
ProgramFixture::ProgramFixture() { std::filesystem::create_directories(driveC()); }

ProgramFixture::~ProgramFixture() {
    // Members are destroyed after this body, so the sandbox and fakes still exist here.
    platform::forms().end();
    platform::testing::processDeferredDeletes();
}

std::filesystem::path ProgramFixture::home() const { return sandbox_.root(); }

std::filesystem::path ProgramFixture::driveC() const { return sandbox_.driveC(); }

void ProgramFixture::advance(int ms) {
    fakes.clock.advance(ms);
    QCoreApplication::processEvents();
    platform::testing::processDeferredDeletes();
}
