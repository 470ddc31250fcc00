// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/DosPath.h"

#include "platform/base/AsciiCase.h"
#include "platform/base/Failure.h"
#include "platform/base/XdgFolders.h"
#include "platform/files/Folders.h"
#include "platform/image/VolumeLocator.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Splits on both separators; empty parts (doubled separators) and "." vanish. ".." steps back,
// but never above the root of a drive, as in DOS.
std::vector<std::string> components(std::string_view text, bool rooted) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The bound is inclusive so that the part after the last separator is handled too, even when
    // it is empty. An empty text makes one round, adds nothing and gives an empty list.
    while (start <= text.size()) {
        std::size_t end = start;
        while (end < text.size() && !isSeparator(text[end])) ++end;
        std::string_view part = text.substr(start, end - start);
        if (part == "..") {
            // A ".." that is already kept cannot be stepped back over, so relative paths collect
            // them at the front: "a\..\..\b" gives "..", "b". Rooted, the same text gives just
            // "b".
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!rooted)
                parts.emplace_back(part);
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    return parts;
}

fs::path appendMatched(fs::path base, const std::vector<std::string>& parts) {
    bool matching = true;  // below a component that does not exist, nothing can match
    for (const std::string& part : parts) {
        // entryIgnoringCase() yields the name as the folder spells it, or an empty string when
        // there is none. With a folder "windows" on disk, "WINDOWS\New\a" becomes windows/New/a:
        // the first part takes the disk's spelling, the rest stays as typed.
        if (matching && part != "..") {
            std::string entry = files::entryIgnoringCase(base, part);
            matching = !entry.empty();
            base /= matching ? entry : part;
        } else {
            base /= part;
        }
    }
    return base;
}

// Empty when the drive has no folder.
fs::path mappedFolder(char letter) {
    const char drive = asciiLower(letter);
    fs::path mapping = driveMapping(drive);
    std::error_code error;
    // The link itself is looked at, not what it leads to. A dangling c: link therefore still
    // counts as the mapping and can be reported as broken, instead of silently giving way to the
    // default drive_c folder.
    if (fs::exists(fs::symlink_status(mapping, error))) return mapping;
    if (drive == 'c') return dataHome() / "vantrel" / "drive_c";
    if (drive == 'z') return "/";
    return {};
}

// A mapping that ends at a regular file or a block device (a card in a reader) is a disk image.
std::optional<fs::path> imageBehind(const fs::path& mapping) {
    std::error_code error;
    const fs::file_status status = fs::status(mapping, error);
    if (!fs::is_regular_file(status) && !fs::is_block_file(status)) return std::nullopt;
    // Following every link gives two drive letters that are linked to one image the same path. If
    // that fails, the mapping's own path still serves.
    fs::path image = fs::canonical(mapping, error);
    return error ? mapping : image;
}

bool hasImageExtension(const fs::path& file) {
    // The extension decides only how a missing target is worded. Whether an existing mapping is an
    // image is decided by its file type, in imageBehind().
    static constexpr std::string_view extensions[] = {".img", ".ima",  ".raw",   ".hdd", ".dsk",
                                                      ".vhd", ".vhdx", ".qcow2", ".vdi", ".vmdk"};
    const std::string extension = file.extension().string();
    return std::any_of(std::begin(extensions), std::end(extensions),
                       [&](std::string_view known) { return equalsIgnoringAsciiCase(extension, known); });
}

std::optional<std::string> missingTargetOf(char letter, const fs::path& mapping) {
    std::error_code error;
    // Two things must hold: the mapping is a symlink, and its target is definitely absent. A
    // default drive_c folder that was not made yet is no link, and a target that cannot be
    // examined for another reason is not called missing.
    if (!fs::is_symlink(fs::symlink_status(mapping, error)) ||
        fs::status(mapping, error).type() != fs::file_type::not_found)
        return std::nullopt;
    // A relative link is joined to the folder of the mapping, while an absolute one replaces that
    // folder in the join. Normalizing is purely textual, as there is no target on disk to resolve.
    const fs::path target = (mapping.parent_path() / fs::read_symlink(mapping, error)).lexically_normal();
    const std::string drive = "drive " + std::string{char(asciiLower(letter) - 'a' + 'A'), ':'};
    return hasImageExtension(target)
               ? "the disk image " + target.string() + " of " + drive + " is not there"
               : drive + " is linked to " + target.string() + ", which is not there";
}

// A link that leads nowhere says nothing of the files on the drive.
void refuseBrokenLink(char letter, const fs::path& mapping, const std::string& typed) {
    if (const std::optional<std::string> missing = missingTargetOf(letter, mapping))
        throw Failure(FailureCode::DeviceIo, typed, *missing);
}

DosLocation locateOnDrive(char letter, std::string_view rest, const std::string& typed) {
    fs::path folder = mappedFolder(letter);
    if (folder.empty()) throw Failure(FailureCode::PathNotFound, typed, "no such drive");
    // This must come before the image test: a dangling link is neither a file nor a device, so it
    // would pass for a folder, and every path on the drive would seem merely absent.
    refuseBrokenLink(letter, folder, typed);
    if (const std::optional<fs::path> image = imageBehind(folder))
        return {{}, disk::locateVolume(*image, typed), components(rest, true)};
    return {appendMatched(std::move(folder), components(rest, true)), std::nullopt, {}};
}

// The names below a drive's folder as a DOS path on that drive; nothing when one of them holds a
// backslash, which would read back as two names.
std::optional<std::string> onDriveAs(char letter, fs::path::iterator name, fs::path::iterator end) {
    std::string dosPath{letter, ':', '\\'};
    for (; name != end; ++name) {
        const std::string part = name->string();
        // A host path that ends in a slash yields an empty last name, which would otherwise leave
        // a stray separator at the end.
        if (part.empty()) continue;
        if (part.find('\\') != std::string::npos) return std::nullopt;
        // The root "c:\" already ends in a separator, so the first name adds none: "windows" and
        // "logo.sys" give "c:\windows\logo.sys".
        if (dosPath.back() != '\\') dosPath += '\\';
        dosPath += part;
    }
    return dosPath;
}

Failure noHostPath(const std::string& typed, const fs::path& image) {
    return Failure(FailureCode::PathFileAccess, typed,
                   "the drive is the disk image " + image.string() + ", not a folder");
}

}  // namespace

fs::path driveMapping(char letter) {
    // The braces make a string of two characters. With parentheses the letter would be taken as a
    // count of colons.
    return dataHome() / "vantrel" / "dosdevices" / std::string{asciiLower(letter), ':'};
}

fs::path driveFolder(char letter) {
    const std::string drive{letter, ':'};
    if (!isAsciiLetter(letter)) throw Failure(FailureCode::BadFileName, drive);
    fs::path folder = mappedFolder(letter);
    if (folder.empty()) throw Failure(FailureCode::PathNotFound, drive, "no such drive");
    if (const std::optional<fs::path> image = imageBehind(folder)) throw noHostPath(drive, *image);
    // The folder is not checked for existence: a default c: folder or a link that leads nowhere
    // comes back as a path all the same. missingDriveTarget() tells the second case.
    return folder;
}

std::optional<fs::path> driveImage(char letter) {
    if (!isAsciiLetter(letter)) return std::nullopt;
    const fs::path folder = mappedFolder(letter);
    return folder.empty() ? std::nullopt : imageBehind(folder);
}

std::optional<std::string> missingDriveTarget(char letter) {
    if (!isAsciiLetter(letter)) return std::nullopt;
    const fs::path mapping = mappedFolder(letter);
    return mapping.empty() ? std::nullopt : missingTargetOf(letter, mapping);
}

// Picks the drive by the same rules as locateDosPath(), but opens no volume and throws no Failure
// for a bad drive. A leading "/" marks a host path, so only "\" means drive c: here.
std::optional<fs::path> imageOfPath(std::string_view dosPath) {
    if (dosPath.size() >= 2 && dosPath[1] == ':') return driveImage(dosPath[0]);
    if (!dosPath.empty() && dosPath.front() == '\\') return driveImage('c');
    return std::nullopt;
}

fs::path resolveDosPath(std::string_view dosPath) {
    DosLocation location = locateDosPath(dosPath);
    if (location.volume) throw noHostPath(std::string(dosPath), location.volume->image);
    return std::move(location.host);
}

DosLocation locateDosPath(std::string_view dosPath) {
    const std::string typed(dosPath);
    // A NUL is refused because system calls end a name there and would act on a shorter path than
    // the one given.
    if (dosPath.empty() || dosPath.find('\0') != std::string_view::npos)
        throw Failure(FailureCode::BadFileName, typed);
    // Host paths leave here exactly as typed, without case matching. This also means that of the
    // two separators only "\" can reach the test for the current drive's root below.
    if (dosPath.front() == '/') return {fs::path(typed), std::nullopt, {}};
    if (dosPath.size() >= 2 && dosPath[1] == ':') {
        if (!isAsciiLetter(dosPath[0])) throw Failure(FailureCode::BadFileName, typed);
        // "c:name" is taken from the drive's root: there is no per-drive current folder here.
        return locateOnDrive(dosPath[0], dosPath.substr(2), typed);
    }
    if (isSeparator(dosPath.front()))  // "\foo": the root of the current drive, always c:
        return locateOnDrive('c', dosPath, typed);
    std::error_code error;
    fs::path here = fs::current_path(error);
    if (error) throw Failure::fromErrno(error.value(), typed);
    // Not rooted, so leading ".." parts are kept and climb from the current host folder.
    return {appendMatched(std::move(here), components(dosPath, false)), std::nullopt, {}};
}

std::string dosPathOf(const fs::path& hostPath) {
    std::error_code error;
    // Both this path and each drive's folder have their links resolved, or else one place reached
    // by two routes would not compare equal. The weak form also takes names that do not exist yet.
    const fs::path host = fs::weakly_canonical(fs::absolute(hostPath, error), error);
    if (error) return hostPath.string();
    std::string best = hostPath.string();
    std::ptrdiff_t bestDepth = -1;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const fs::path mapped = mappedFolder(letter);
        if (mapped.empty()) continue;
        const fs::path folder = fs::weakly_canonical(mapped, error);
        if (error) continue;
        // Compares whole components, so /home/ab is not taken to lie in /home/a. When the folder
        // is used up, `below` stands at the first name beneath it.
        const auto [inFolder, below] =
            std::mismatch(folder.begin(), folder.end(), host.begin(), host.end());
        const std::ptrdiff_t depth = std::distance(folder.begin(), folder.end());
        // The deepest folder wins, and on a tie the earlier letter stays. With d: at /home/u/dos
        // (depth 4) and z: at / (depth 1), /home/u/dos/a.txt is shown as d:\a.txt.
        if (inFolder != folder.end() || depth <= bestDepth) continue;
        if (std::optional<std::string> onDrive = onDriveAs(letter, below, host.end())) {
            bestDepth = depth;
            best = std::move(*onDrive);
        }
    }
    return best;
}

std::string shownPath(std::string_view path) {
    if (path.empty() || path.front() != '/') return std::string(path);
    return dosPathOf(fs::path(path));
}

std::string withDosPath(const Failure& failure) {
    std::string text = failure.description();
    const std::string& path = failure.path();
    const std::size_t at = text.find(path);
    // The empty path must be ruled out, since find() reports an empty string at position 0 and the
    // replacement would be put in front of the text.
    if (path.empty() || path.front() != '/' || at == std::string::npos) return text;
    return text.replace(at, path.size(), dosPathOf(path));
}

}  // namespace platform
