// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace platform {

// The classic run-time error numbers that users of the Windows 95 programs know.
enum class FailureCode : int {
    OutOfMemory = 7,
    InternalError = 51,
    BadFileName = 52,
    FileNotFound = 53,
    DeviceIo = 57,
    DiskFull = 61,
    PermissionDenied = 70,
    PathFileAccess = 75,
    PathNotFound = 76,
    InvalidPicture = 481,
    CancelSelected = 32755,  // the common dialog's cancel, when asked to report it
};

// Thrown by every file operation of the layer: a number, its classic description,
// and the path it concerns, so that a window can report it once with the reason.
class Failure : public std::runtime_error {
public:
    Failure(FailureCode code, std::string path);
    Failure(FailureCode code, std::string path, const std::string& detail);

    FailureCode code() const noexcept { return code_; }
    int number() const noexcept { return static_cast<int>(code_); }
    const std::string& path() const noexcept { return path_; }
    // "File not found: /home/ann/logo.sys"
    std::string description() const { return what(); }

    static std::string classicDescription(FailureCode code);
    // Maps an errno value from a failed call on `path` to the nearest classic number.
    static Failure fromErrno(int error, const std::string& path);

private:
    FailureCode code_;
    std::string path_;
};

}  // namespace platform
