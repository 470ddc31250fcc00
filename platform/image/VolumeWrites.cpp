// SPDX-License-Identifier: GPL-3.0-or-later
// The writes of ImageVolume: each a few steps of mtools, and what the volume holds when one of
// them fails.
#include "platform/image/ImageVolume.h"

#include "platform/base/AsciiCase.h"
#include "platform/fat/FatNames.h"
#include "platform/image/ImageLock.h"
#include "platform/image/Mtools.h"

#include <algorithm>
#include <sys/stat.h>

namespace platform::disk {

namespace {

// A name that mtools stores as an 8.3 name of its own, with no long name: its 8.3 name is itself.
bool isShortNameAlready(std::string_view name) {
    const std::size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
    const auto plain = [](std::string_view part) {
        return part.find_first_not_of(
                   "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                   "!#$%&'()-@^_`{}~") == std::string_view::npos;
    };
    return !base.empty() && base.size() <= 8 && extension.size() <= 3 && plain(base) && plain(extension) &&
           (dot == std::string_view::npos || dot + 1 < name.size());
}

}  // namespace

// A step that fails may have done part of its work: the failure says what the volume now holds,
// with the number of what mtools said unless the work was done after all.
Failure ImageVolume::stoppedPartWay(const std::string& tool, const std::string& errors,
                                    const std::string& state, bool done) const {
    const Failure told = mtoolsFailure(errors, userPath_);
    std::string message = errors;
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    std::replace(message.begin(), message.end(), '\n', ' ');
    return Failure(
        done ? FailureCode::DeviceIo : told.code(), userPath_,
        tool + " failed part-way (" + (message.empty() ? "no message" : message) + "): " + state +
            "; check the volume with fsck.fat, for the clusters of a step that stopped part-way are lost");
}

// What the volume holds after a rename that failed: the new content, the old one, or neither.
Failure ImageVolume::afterFailedRename(const VolumePath& file, const std::string& temporary,
                                       std::span<const std::uint8_t> content, bool existed,
                                       const std::string& errors) {
    try {
        const Located now = locate(file);
        if (now.entry && !now.entry->folder()) {
            const std::vector<std::uint8_t> held = read(file);
            if (std::equal(held.begin(), held.end(), content.begin(), content.end()))
                return stoppedPartWay("mren", errors, "the new file is in place", true);
            removeQuietly(temporary);
            return stoppedPartWay("mren", errors, "the old file is in place", false);
        }
        removeQuietly(temporary);
        return stoppedPartWay(
            "mren", errors,
            existed ? "the old file is gone, and the new one is not there" : "the new file is not there",
            false);
    } catch (const Failure& unreadable) {
        return stoppedPartWay("mren", errors,
                              "what the volume holds now cannot be read: " + unreadable.description(),
                              false);
    }
}

void ImageVolume::removeQuietly(const std::string& path) {
    // Not there: mcopy took it back itself, or it never began.
    (void)runStep({"mdel", path});
}

// mcopy ends a copy that fills the volume without failing, the file cut short: only its
// length tells.
void ImageVolume::copyIn(const VolumePath& file, const std::string& path, const std::string& name,
                         std::span<const std::uint8_t> content) {
    const ChildResult result = runReporting({"mcopy", "-D", "s", "-", path}, content);
    const Folder folder = folderAt(file, file.size() - 1);
    const DirectoryEntry* written = match(folder, name);
    if (!written || written->size != content.size())
        throw mtoolsFailure(result.errors.empty() ? "the copy was cut short" : result.errors, userPath_);
}

// The new content goes in before the old one goes: both need their clusters at once.
void ImageVolume::requireRoomFor(std::uint64_t bytes) {
    std::uint64_t freeBytes = 0;
    std::uint64_t clusterBytes = 0;
    try {
        freeBytes = reader().freeBytes();
        clusterBytes = reader().geometry().clusterBytes();
    } catch (const VolumeFault& fault) {
        throw damaged(fault);
    }
    const std::uint64_t needed = (bytes + clusterBytes - 1) / clusterBytes * clusterBytes;
    if (needed > freeBytes)
        throw Failure(
            FailureCode::DiskFull, userPath_,
            "the new file goes in beside the old one before it replaces it, so the volume needs " +
                std::to_string(needed) + " bytes free, and it has " + std::to_string(freeBytes));
}

// The old file's long name goes with the new content where mtools, given it as the new name, is
// sure to find no other entry by it; mtools then makes an 8.3 name of it, which should be the old
// one (afterwards checked).
bool ImageVolume::keepsLongName(const Folder& folder, const DirectoryEntry& old) const {
    if (old.longName.empty() || equalsIgnoringAsciiCase(old.longName, old.shortName) ||
        isShortNameAlready(old.longName))
        return false;
    try {
        return mtoolsBearers(folder, old.longName) == 1;
    } catch (const VolumeFault&) {
        return false;
    }
}

// Windows 95 loads LOGO.SYS by its 8.3 name: a new 8.3 name that mtools made of the long name
// goes back to the old one, the long name lost.
void ImageVolume::restoreShortName(const VolumePath& file, const DirectoryEntry& old) {
    const Folder folder = folderAt(file, file.size() - 1);
    const DirectoryEntry* placed = match(folder, old.longName);
    if (!placed) throw mtoolsFailure("mren left no file named " + old.longName, userPath_);
    if (equalsIgnoringAsciiCase(placed->shortName, old.shortName)) return;
    requireFreeName(folder, old.shortName);
    run({"mren", "-D", "s", pathIn(folder, handed(folder, *placed)), pathIn(folder, old.shortName)});
}

// The name that the new content is renamed to: the old file's, whose entry it overwrites.
std::string ImageVolume::renameTarget(const VolumePath& file, const Located& located) const {
    if (!located.entry) return pathIn(located.folder, file.back());
    const DirectoryEntry& old = *located.entry;
    const std::string shortName = handed(located.folder, old);
    return pathIn(located.folder, keepsLongName(located.folder, old) ? old.longName : shortName);
}

// The new content in the old file's place has its 8.3 name and its attributes.
void ImageVolume::finishInPlace(const VolumePath& file, const DirectoryEntry& old) {
    if (keepsLongName(folderAt(file, file.size() - 1), old)) restoreShortName(file, old);
    std::vector<std::string> attributes = {"mattrib"};
    if (old.has(DirectoryEntry::kHidden)) attributes.emplace_back("+h");
    if (old.has(DirectoryEntry::kSystem)) attributes.emplace_back("+s");
    if (attributes.size() == 1) return;
    const Folder folder = folderAt(file, file.size() - 1);
    const DirectoryEntry* placed = match(folder, old.shortName);
    if (!placed) throw mtoolsFailure("mren left no file named " + old.shortName, userPath_);
    attributes.push_back(pathIn(folder, handed(folder, *placed)));
    run(std::move(attributes));
}

// qemu-storage-daemon serves the view of a disk in a format of QEMU's: when it ends in the middle
// of a write (killed, say), mtools says no more than that a read or a write failed, and the volume
// can no longer be read to tell what it holds.
bool ImageVolume::viewWentAway() const {
    struct stat view {};
    return view_ && ::stat(rawFile().c_str(), &view) != 0;
}

void ImageVolume::writing(std::string held, const std::function<void(std::string& held)>& write) {
    const ImageWriteLock lock(location_, userPath_);
    try {
        write(held);
    } catch (const Failure&) {
        if (!viewWentAway()) throw;
        throw Failure(FailureCode::DeviceIo, userPath_,
                      "the view of the disk image " + location_.image.string() +
                          " that qemu-storage-daemon served went away while it was written: " + held);
    }
}

void ImageVolume::replace(const VolumePath& file, std::span<const std::uint8_t> content) {
    writing("the file is as it was", [&](std::string& held) { replaceLocked(file, content, held); });
}

void ImageVolume::replaceLocked(const VolumePath& file, std::span<const std::uint8_t> content,
                                std::string& held) {
    if (file.empty()) throw Failure(FailureCode::PathFileAccess, userPath_, "a folder is in the way");
    clearLeftovers(file);
    const Located located = locate(file);
    if (located.entry && located.entry->folder())
        throw Failure(FailureCode::PathFileAccess, userPath_, "a folder is in the way");
    if (!located.entry) {
        if (!isValidLongName(file.back())) throw Failure(FailureCode::BadFileName, userPath_);
        requireFreeName(located.folder, file.back());
    }
    if (located.entry && located.entry->has(DirectoryEntry::kReadOnly))
        throw Failure(FailureCode::PermissionDenied, userPath_, "the file is read-only");
    const std::string target = renameTarget(file, located);
    requireRoomFor(content.size());
    const std::string temporaryName = temporaryNameIn(located.folder);
    const std::string temporary = pathIn(located.folder, temporaryName);
    try {
        copyIn(file, temporary, temporaryName, content);
    } catch (const Failure&) {
        removeQuietly(temporary);
        throw;
    }
    held = "the file is as it was, or holds the new content";
    const ChildResult renamed = runStep({"mren", "-D", "o", temporary, target});
    if (!renamed.succeeded())
        throw afterFailedRename(file, temporary, content, located.entry.has_value(), renamed.errors);
    held = "the file holds the new content";
    if (located.entry) finishInPlace(file, *located.entry);
}

void ImageVolume::remove(const VolumePath& file) {
    writing("the file is deleted, or still there", [&](std::string&) { removeLocked(file); });
}

void ImageVolume::removeLocked(const VolumePath& file) {
    clearLeftovers(file);
    const Located located = locate(file);
    const DirectoryEntry entry = existingFile(located);
    if (entry.has(DirectoryEntry::kReadOnly))
        throw Failure(FailureCode::PermissionDenied, userPath_, "the file is read-only");
    const ChildResult deleted = runStep({"mdel", pathIn(located.folder, handed(located.folder, entry))});
    if (deleted.succeeded()) return;
    bool gone = false;
    try {
        gone = !locate(file).entry;
    } catch (const Failure& unreadable) {
        throw stoppedPartWay("mdel", deleted.errors,
                             "what the volume holds now cannot be read: " + unreadable.description(),
                             false);
    }
    throw stoppedPartWay("mdel", deleted.errors, gone ? "the file is deleted" : "the file is still there",
                         gone);
}

void ImageVolume::makeDirectory(const VolumePath& folder) {
    writing("the folder is made, or not", [&](std::string&) {
        const Located located = locate(folder);
        if (located.entry) throw Failure(FailureCode::PathFileAccess, userPath_, "it exists");
        if (!isValidLongName(folder.back())) throw Failure(FailureCode::BadFileName, userPath_);
        requireFreeName(located.folder, folder.back());
        run({"mmd", pathIn(located.folder, folder.back())});
    });
}

}  // namespace platform::disk
