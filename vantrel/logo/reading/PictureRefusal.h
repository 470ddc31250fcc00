// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/base/Failure.h"

#include <QString>

#include <string>

namespace vantrel::logo {

// A file that is there but cannot be read as a picture (not a format read here, damaged, cut,
// too large): a numbered failure whose description names the path, with the reason alone beside
// it for the message that every window shows.
class UnreadablePicture : public platform::Failure {
public:
    UnreadablePicture(platform::FailureCode code, const std::string& path, std::string reason);

    // "the file ends before its picture does"
    const std::string& reason() const noexcept { return reason_; }

private:
    std::string reason_;
};

// What a window says of a picture at `path` that it could not read: "The file PATH cannot be
// read as a picture.", then why (for a format not read here, with the formats that are).
QString unreadablePictureMessage(const QString& path, const platform::Failure& failure);

}  // namespace vantrel::logo
