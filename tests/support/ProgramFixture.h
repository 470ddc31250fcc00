// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Sandbox.h"
#include "platform/forms/Forms.h"
#include "platform/testing/FakeServices.h"

#include <gtest/gtest.h>

#include <filesystem>

// A fresh user for every test (the sandbox's XDG folders, temporary and current folder), the
// recording fakes, and no window left open afterwards.
class ProgramFixture : public ::testing::Test {
protected:
    ProgramFixture();
    ~ProgramFixture() override;

    std::filesystem::path home() const;
    std::filesystem::path driveC() const;  // the sandbox C: drive

    // Advances virtual time and lets Qt run what that queued.
    void advance(int ms);

private:
    Sandbox sandbox_;

protected:
    platform::testing::FakeServices fakes;
};
