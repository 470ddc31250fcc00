// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "install/FileTable.h"
#include "platform/base/Failure.h"
#include "platform/expand/ExpandProblem.h"

#include <string>
#include <string_view>
#include <vector>

// What the installation could not make and why, and the completion window's words for it.
namespace install {

inline constexpr std::string_view kCompletedText =
    "Setup was completed sucessfully.  To run the program click its icon in the start menu.";

class InstallationReport {
public:
    // `destination` is the destination text, a DOS path ending in a separator.
    void fileNotInstalled(const InstallationFile& file, const std::string& destination,
                          const platform::ExpandResult& why);
    void shortcutNotMade(const std::string& title, const platform::Failure& why);
    // A shortcut is made only for a file that was installed.
    void shortcutTargetMissing(const std::string& title, std::string_view installedName);

    bool complete() const { return missing_.empty(); }
    bool programInstalled() const { return programInstalled_; }
    bool fileInstalled(std::string_view installedName) const;
    // One line for every file or shortcut that is missing, in the order of the installation.
    const std::vector<std::string>& missing() const { return missing_; }
    // The completed text when nothing is missing; otherwise what is missing and why.
    std::string completionText() const;

private:
    std::vector<std::string> missing_;
    std::vector<std::string> missingFiles_;
    bool programInstalled_ = true;
};

}  // namespace install
