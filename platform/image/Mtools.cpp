// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/Mtools.h"

#include "platform/fat/FatNames.h"

#include <algorithm>
#include <string_view>

namespace platform::disk {

namespace {

// Only the variables named here reach mtools. HOME is Debian's home for users without one (it
// never exists), so no ~/.mtoolsrc is read; MTOOLSRC is empty; the variables override whatever
// /etc/mtools.conf sets. mtools folds the case of names as its locale does: the C locale folds
// ASCII alone, as the layer does, but reads no other character of a name.
std::vector<std::string> mtoolsEnvironment(const std::vector<std::string>& arguments) {
    const bool ascii = std::all_of(arguments.begin(), arguments.end(),
                                   [](const std::string& argument) { return isAscii(argument); });
    return {
        "HOME=/nonexistent",   "MTOOLSRC=/dev/null", "MTOOLS_SKIP_CHECK=1",
        "MTOOLS_LOWER_CASE=0", "MTOOLS_NO_VFAT=0",   ascii ? "LC_ALL=C" : "LC_ALL=C.UTF-8",
    };
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

Failure mtoolsFailure(const std::string& errors, const std::string& userPath) {
    const std::string detail = trimmed(errors);
    FailureCode code = FailureCode::DeviceIo;
    if (contains(detail, "Disk full") || contains(detail, "No space left") ||
        contains(detail, "No free cluster"))
        code = FailureCode::DiskFull;
    else if (contains(detail, "Permission denied") || contains(detail, "Read-only file system"))
        code = FailureCode::PermissionDenied;
    else if (contains(detail, "not found"))
        code = FailureCode::FileNotFound;
    return Failure(code, userPath, detail.empty() ? "mtools failed" : detail);
}

ChildResult runMtools(const VolumeLocation& volume, std::vector<std::string> arguments,
                      std::span<const std::uint8_t> input, const std::string& userPath) {
    const std::string program = arguments.front();
    std::vector<std::string> environment = mtoolsEnvironment(arguments);
    arguments.insert(arguments.begin() + 1,
                     {"-i", volume.image.string() + "@@" + std::to_string(volume.offset)});
    const ChildRequest request{std::move(arguments), std::move(environment), input};
    ChildResult result;
    try {
        result = runChild(request);
    } catch (const Failure& failure) {
        // A missing mtools is no missing file: it says what to install.
        if (failure.code() != FailureCode::FileNotFound || failure.path() != program) throw;
        throw Failure(
            FailureCode::DeviceIo, userPath,
            program +
                " cannot be started: disk images are written with mtools; install the package mtools");
    }
    if (result.timedOut) result.errors = timeLimitText(request);
    return result;
}

}  // namespace platform::disk
