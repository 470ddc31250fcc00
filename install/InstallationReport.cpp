// SPDX-License-Identifier: GPL-3.0-or-later
#include "install/InstallationReport.h"

#include "platform/files/DosPath.h"
#include "platform/files/Files.h"

#include <algorithm>
#include <filesystem>

namespace install {

namespace {

using platform::ExpandProblem;
using platform::FailureCode;

// The first folder of the destination that is a file instead, as typed.
std::string fileInTheWay(const std::string& destination) {
    for (std::size_t end = destination.find_first_of("\\/"); end != std::string::npos;
         end = destination.find_first_of("\\/", end + 1)) {
        std::string folder = destination.substr(0, end);
        // A leading separator gives an empty prefix and a drive gives "C:"; neither names a
        // folder.
        if (folder.empty() || folder.back() == ':') continue;
        std::error_code error;
        try {
            // With the error code argument, a folder that does not exist gives false instead of an
            // exception, and the search goes on.
            if (std::filesystem::is_regular_file(platform::resolveDosPath(folder), error)) return folder;
        } catch (const platform::Failure&) {
            // If one prefix cannot be resolved, the search ends and the whole destination is named
            // instead.
            break;
        }
    }
    return destination;
}

// A file already there that the writer left alone, as it leaves every read-only file.
bool readOnlyInstalledFile(const std::string& installedPath) {
    try {
        return platform::files::isReadOnlyFile(platform::resolveDosPath(installedPath));
    } catch (const platform::Failure&) {
        // A path that cannot be resolved counts as not read-only, so the caller falls back to the
        // general "cannot be written" reason.
        return false;
    }
}

// Gives the reason as a phrase without a final stop, which fileNotInstalled adds. Damage and
// absence are told by the compressed name, the one on the medium; a read-only file is told by its
// installed path.
std::string reasonFor(const InstallationFile& file, const std::string& destination,
                      const platform::ExpandResult& why) {
    const std::string compressed(file.compressedName);
    switch (why.problem) {
    case ExpandProblem::CompressedFileMissing:
        return compressed + " is missing from the installation medium";
    case ExpandProblem::CompressedFileDamaged:
        return compressed + " on the installation medium is damaged";
    case ExpandProblem::LengthMismatch:
        return compressed +
               " on the installation medium is damaged: it does not expand to the length that it declares";
    case ExpandProblem::DestinationFolderMissing: return "the folder " + destination + " does not exist";
    case ExpandProblem::DestinationNotAFolder:
        return fileInTheWay(destination) + " is a file, not a folder";
    case ExpandProblem::DestinationRefused: {
        // The destination already ends in a separator, so the name is appended directly.
        const std::string installed = destination + std::string(file.installedName);
        if (readOnlyInstalledFile(installed)) return installed + " is read-only and was not replaced";
        return destination + " cannot be written";
    }
    case ExpandProblem::DiskFull: return "the disk is full";
    case ExpandProblem::ProgramMissing:
        return "the expand program is missing from the installation medium";
    // These have no wording of their own here and fall through to the detail that came with the
    // result.
    case ExpandProblem::None:
    case ExpandProblem::Failed:
    case ExpandProblem::TimedOut: break;
    }
    return why.detail;
}

// The overload for shortcuts. The two reworded codes drop the failure's path.
std::string reasonFor(const platform::Failure& why) {
    switch (why.code()) {
    case FailureCode::PermissionDenied: return "the start menu cannot be written";
    case FailureCode::DiskFull: return "the disk is full";
    default: return platform::withDosPath(why);
    }
}

}  // namespace

void InstallationReport::fileNotInstalled(const InstallationFile& file, const std::string& destination,
                                          const platform::ExpandResult& why) {
    missing_.push_back(std::string(file.installedName) + ": " + reasonFor(file, destination, why) + ".");
    // The bare name is kept beside the finished line so that fileInstalled can look it up without
    // parsing text.
    missingFiles_.emplace_back(file.installedName);
    // Nothing sets this back to true: one program file that fails withdraws Run Now for good,
    // while other missing files leave it on offer.
    if (file.isProgram) programInstalled_ = false;
}

bool InstallationReport::fileInstalled(std::string_view installedName) const {
    // Names must match exactly, case included. A name that was never reported counts as installed,
    // so the answer holds only once the copying of that file has been tried.
    return std::find(missingFiles_.begin(), missingFiles_.end(), installedName) == missingFiles_.end();
}

void InstallationReport::shortcutTargetMissing(const std::string& title, std::string_view installedName) {
    // Makes the report incomplete but leaves programInstalled_ alone, since a missing shortcut
    // does not stop the program from running.
    missing_.push_back("Shortcut \"" + title + "\": " + std::string(installedName) +
                       " was not installed.");
}

void InstallationReport::shortcutNotMade(const std::string& title, const platform::Failure& why) {
    missing_.push_back("Shortcut \"" + title + "\": " + reasonFor(why) + ".");
}

std::string InstallationReport::completionText() const {
    if (complete()) return std::string(kCompletedText);
    std::string text = "Setup was not completed.  These are missing:\n";
    // Each line brings its own newline in front. With the one that ends the heading, this leaves a
    // blank line above the list.
    for (const std::string& line : missing_) text += "\n" + line;
    text += programInstalled_ ? "\n\nRun Now starts the program that was installed."
                              : "\n\nCorrect the problem and run Setup again.";
    return text;
}

}  // namespace install
