// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/drives/DriveLinks.h"

#include "platform/files/DosPath.h"
#include "platform/base/Failure.h"
#include "platform/files/Folders.h"
#include "platform/image/ImageVolume.h"
#include "platform/image/VolumeLocator.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Names on the host may be in any case, so the lookup returns the entry's own spelling, and an
// empty string means there is none.
DriveSurvey surveyFolder(const fs::path& folder) {
    DriveSurvey survey;
    std::error_code error;
    survey.freeBytes = fs::space(folder, error).available;
    const std::string windows = files::entryIgnoringCase(folder, "windows", files::EntryKind::Folder);
    survey.hasWindowsFolder = !windows.empty();
    const std::string logo = files::entryIgnoringCase(folder, "logo.sys");
    // The empty check comes first: joining an empty name would test the folder itself. A folder
    // called logo.sys does not count.
    survey.hasStartupScreen = !logo.empty() && fs::is_regular_file(folder / logo, error);
    return survey;
}

DriveSurvey surveyImage(const fs::path& image) {
    DriveSurvey survey;
    disk::ImageVolume volume(disk::locateVolume(image, image.string()), image.string());
    survey.volume = volume.location();
    const disk::VolumeDetails details = volume.details();
    survey.label = details.label;
    survey.freeBytes = details.freeBytes;
    const std::optional<disk::Entry> windows = volume.find({"WINDOWS"});
    // A plain file named WINDOWS does not make this true, just as a folder named LOGO.SYS is no
    // startup screen below.
    survey.hasWindowsFolder = windows && windows->folder;
    const std::optional<disk::Entry> logo = volume.find({"LOGO.SYS"});
    survey.hasStartupScreen = logo && !logo->folder;
    return survey;
}

}  // namespace

DriveSurvey surveyDrive(const fs::path& target) {
    std::error_code error;
    // These tests follow symbolic links, so a link to a folder or an image is surveyed as what it
    // points to. Block devices are read as images.
    if (fs::is_directory(target, error)) return surveyFolder(target);
    if (fs::is_regular_file(target, error) || fs::is_block_file(target, error)) return surveyImage(target);
    throw Failure(FailureCode::FileNotFound, target.string(), "neither a folder nor a disk image");
}

bool holdsFolder(const fs::path& root, std::string_view below) {
    fs::path folder = root;
    std::error_code error;
    // Walks the path one component at a time, taking either slash as separator and skipping empty
    // components. For "\vantrel\", the first pass finds end 0 and skips, the second takes
    // characters 1 to 7, the third starts at 9, the length, and skips; start 10 then ends the
    // loop. An empty path leaves the root itself to be tested.
    for (std::size_t start = 0; start <= below.size();) {
        const std::size_t end = std::min(below.find_first_of("\\/", start), below.size());
        if (end > start) {
            const std::string entry = files::entryIgnoringCase(folder, below.substr(start, end - start),
                                                               files::EntryKind::Folder);
            if (entry.empty()) return false;
            folder /= entry;
        }
        start = end + 1;
    }
    return fs::is_directory(folder, error);
}

void linkDrive(char letter, const fs::path& target) {
    const fs::path mapping = driveMapping(letter);
    std::error_code error;
    // symlink_status looks at the mapping itself, so an existing link to a folder passes and can
    // be replaced.
    if (fs::is_directory(fs::symlink_status(mapping, error)))
        throw Failure(FailureCode::PathFileAccess, mapping.string(), "a folder, not a link");
    files::makeFolders(mapping.parent_path());
    char suffix[16];
    // A dot, eight hex digits and the terminator take 10 of the 16 bytes.
    std::snprintf(suffix, sizeof suffix, ".%08x", std::random_device{}());
    // The new link lies in the same folder as the old one, so the rename stays within one file
    // system and the letter is never without a link in between.
    const fs::path fresh = mapping.string() + suffix;
    // A relative target would be resolved from the link's folder instead of the current one, hence
    // the absolute path.
    if (::symlink(fs::absolute(target).c_str(), fresh.c_str()) != 0)
        throw Failure::fromErrno(errno, mapping.string());
    if (::rename(fresh.c_str(), mapping.c_str()) != 0) {
        // Saved first, because unlink may overwrite errno.
        const int renameError = errno;
        ::unlink(fresh.c_str());
        throw Failure::fromErrno(renameError, mapping.string());
    }
}

std::optional<char> unusedDriveLetter() {
    for (char letter = 'd'; letter <= 'y'; ++letter) {
        std::error_code error;
        // The link is not followed, so a letter whose target is gone still counts as taken.
        if (!fs::exists(fs::symlink_status(driveMapping(letter), error))) return letter;
    }
    return std::nullopt;
}

}  // namespace platform
