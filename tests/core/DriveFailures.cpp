// SPDX-License-Identifier: GPL-3.0-or-later
#include "DriveFailures.h"

#include "platform/files/Files.h"

#include <gtest/gtest.h>

namespace files = platform::files;
using platform::Failure;
using platform::FailureCode;

// Runs operations that must fail and checks the Failure that they throw. failureOf hands it back
// for a test to examine, while expectFailure compares its code and path at once and expectFailures
// does so for a whole table. failuresOfEveryDrive supplies such a table, to be run against
// whatever drive C: the test has set up.
Failure failureOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const Failure& failure) {
        return failure;
    }
    ADD_FAILURE() << "no failure";
    return Failure(FailureCode::DeviceIo, "");
}

void expectFailure(const std::function<void()>& operation, FailureCode code, const std::string& path) {
    try {
        operation();
        ADD_FAILURE() << "no failure for " << path;
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.code(), code) << failure.what();
        EXPECT_EQ(failure.path(), path);
        EXPECT_NE(failure.description().find(path), std::string::npos) << failure.description();
    }
}

void expectFailures(const std::vector<FailureCase>& cases) {
    for (const FailureCase& c : cases) expectFailure(c.operation, c.code, c.path);
}

std::vector<FailureCase> failuresOfEveryDrive() {
    // The inner lambda copies the pointer, as the parameter is gone when the operation runs later;
    // the literals passed below last as long as the program.
    const auto length = [](const char* path) { return [=] { files::length(path); }; };
    const auto remove = [](const char* path) { return [=] { files::remove(path); }; };
    // A missing last name is FileNotFound, a missing folder before it PathNotFound. The copy has
    // to name its source, the path that is at fault, and not its target.
    return {
        {length("c:\\none.sys"), FailureCode::FileNotFound, "c:\\none.sys"},
        {length("c:\\none\\logo.sys"), FailureCode::PathNotFound, "c:\\none\\logo.sys"},
        {length("c:\\windows"), FailureCode::PathFileAccess, "c:\\windows"},
        {remove("c:\\none.sys"), FailureCode::FileNotFound, "c:\\none.sys"},
        {remove("c:\\none\\logo.sys"), FailureCode::PathNotFound, "c:\\none\\logo.sys"},
        {remove("c:\\windows"), FailureCode::PathFileAccess, "c:\\windows"},
        {[] { files::makeDirectory("c:\\WINDOWS"); }, FailureCode::PathFileAccess, "c:\\WINDOWS"},
        {[] { files::copy("c:\\none.sys", "c:\\logo.sys"); }, FailureCode::FileNotFound, "c:\\none.sys"},
    };
}
