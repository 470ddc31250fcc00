// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/base/Failure.h"

#include <functional>
#include <string>
#include <vector>

// An operation on a DOS path and the failure it must give: its number and the user's path, which
// the description names too.
struct FailureCase {
    std::function<void()> operation;
    platform::FailureCode code;
    std::string path;
};

// The failure that the operation throws; a test failure, and a stand-in, when it throws none.
platform::Failure failureOf(const std::function<void()>& operation);
void expectFailure(const std::function<void()>& operation, platform::FailureCode code,
                   const std::string& path);
void expectFailures(const std::vector<FailureCase>& cases);

// What drive C: gives, whether a folder or a disk image, when it holds c:\logo.sys and
// c:\windows\: a missing file, a missing folder, and a folder where a file is asked for.
std::vector<FailureCase> failuresOfEveryDrive();
