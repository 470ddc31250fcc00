// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/Failure.h"

#include <cerrno>
#include <cstring>

namespace platform {

namespace {
// Turns an error code, a path and an optional detail into the text of an exception, such as "Disk
// full: PATH (DETAIL)", leaving out whichever part is empty. Both constructors end in this
// function, and fromErrno picks the code for a system error before constructing the failure.
std::string compose(FailureCode code, const std::string& path, const std::string& detail) {
    std::string text = Failure::classicDescription(code);
    if (!path.empty()) text += ": " + path;
    if (!detail.empty()) text += " (" + detail + ")";
    return text;
}
}  // namespace

Failure::Failure(FailureCode code, std::string path) : Failure(code, std::move(path), std::string()) {}

// The base class is initialised before path_, so the text is composed while the path is still
// intact; only then is it moved into the member.
Failure::Failure(FailureCode code, std::string path, const std::string& detail)
    : std::runtime_error(compose(code, path, detail)), code_(code), path_(std::move(path)) {}

std::string Failure::classicDescription(FailureCode code) {
    switch (code) {
    case FailureCode::OutOfMemory: return "Out of memory";
    case FailureCode::InternalError: return "Internal error";
    case FailureCode::BadFileName: return "Bad file name or number";
    case FailureCode::FileNotFound: return "File not found";
    case FailureCode::DeviceIo: return "Device I/O error";
    case FailureCode::DiskFull: return "Disk full";
    case FailureCode::PermissionDenied: return "Permission denied";
    case FailureCode::PathFileAccess: return "Path/File access error";
    case FailureCode::PathNotFound: return "Path not found";
    case FailureCode::InvalidPicture: return "Invalid picture";
    case FailureCode::CancelSelected: return "Cancel was selected.";
    }
    // Reached only by a value outside the enumeration. With no default label above, a compiler can
    // warn when a new code lacks its text.
    return "Application-defined or object-defined error";
}

Failure Failure::fromErrno(int error, const std::string& path) {
    switch (error) {
    // The system also gives ENOENT when a folder along the path is missing, so that case too is
    // reported as a missing file.
    case ENOENT: return Failure(FailureCode::FileNotFound, path);
    case ENOTDIR: return Failure(FailureCode::PathNotFound, path);
    case EROFS: return Failure(FailureCode::PermissionDenied, path, "the file system is read-only");
    case EACCES:
    case EPERM:
    // ETXTBSY comes from writing to a program that is running.
    case ETXTBSY: return Failure(FailureCode::PermissionDenied, path);
    case ENOSPC:
    case EDQUOT:
    // A used-up quota and a file over the size limit count as a full disk too.
    case EFBIG: return Failure(FailureCode::DiskFull, path);
    case EIO: return Failure(FailureCode::DeviceIo, path);
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ: return Failure(FailureCode::BadFileName, path);
    // The general code says little by itself, so the system's own words go along as the detail.
    default: return Failure(FailureCode::PathFileAccess, path, std::strerror(error));
    }
}

}  // namespace platform
