#include "install/InstallationReport.h"

namespace install {

namespace {

using platform::ExpandProblem;
using platform::FailureCode;

std::string reasonFor(const InstallationFile& file, const std::string& destination,
                      const platform::ExpandResult& why) {
    const std::string compressed(file.compressedName);
    switch (why.problem) {
    case ExpandProblem::CompressedFileMissing: return compressed + " is missing from the installation medium";
    case ExpandProblem::CompressedFileDamaged: return compressed + " on the installation medium is damaged";
    case ExpandProblem::DestinationFolderMissing: return "the folder " + destination + " does not exist";
    case ExpandProblem::DestinationRefused: return destination + " cannot be written";
    case ExpandProblem::DiskFull: return "the disk is full";
    case ExpandProblem::ProgramMissing: return "the expand program is missing from the installation medium";
    case ExpandProblem::None:
    case ExpandProblem::Failed: break;
    }
    return why.detail;
}

std::string reasonFor(const platform::Failure& why) {
    switch (why.code()) {
    case FailureCode::PermissionDenied: return "the start menu cannot be written";
    case FailureCode::DiskFull: return "the disk is full";
    default: return why.description();
    }
}

}  // namespace

void InstallationReport::fileNotInstalled(const InstallationFile& file, const std::string& destination,
                                          const platform::ExpandResult& why) {
    missing_.push_back(std::string(file.installedName) + ": " + reasonFor(file, destination, why) + ".");
    if (file.isProgram) programInstalled_ = false;
}

void InstallationReport::shortcutNotMade(const std::string& title, const platform::Failure& why) {
    missing_.push_back("Shortcut \"" + title + "\": " + reasonFor(why) + ".");
}

std::string InstallationReport::completionText() const {
    if (complete()) return std::string(kCompletedText);
    std::string text = "Setup was not completed.  These are missing:\n";
    for (const std::string& line : missing_) text += "\n" + line;
    text += programInstalled_ ? "\n\nRun Now starts the program that was installed."
                              : "\n\nCorrect the problem and run Setup again.";
    return text;
}

}  // namespace install
