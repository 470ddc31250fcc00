// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageVolume.h"

#include "AsciiCase.h"
#include "ChildProgram.h"
#include "FatNames.h"
#include "ImageBytes.h"
#include "ImageExport.h"
#include "ImageLock.h"
#include "Mtools.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <utility>

namespace platform::disk {

namespace {

// Reads a FAT volume inside a disk image with FatReader and changes it by running mtools commands
// on the same raw bytes. Paths are walked from the root one folder at a time, and the entries
// found on the way give both the answers and the names handed to mtools. The reader is opened on
// demand and dropped before each mtools step, so a lookup after a step sees its result. Methods
// that change the volume first take an ImageWriteLock and hold it to their end. Faults in the
// volume's structure become a Failure that names the user's path.
constexpr std::string_view kTemporaryStem = "~VT";
constexpr std::string_view kTemporaryExtension = ".TMP";

// "~VT" and five hexadecimal digits: the temporary name of a new content.
bool isTemporaryName(const std::string& shortName) {
    // The length test comes first because substr(8) throws on a shorter string. "~VT0A1B2.TMP"
    // passes: 3 characters of stem, 5 digits and 4 of extension make 12.
    if (shortName.size() != 12 || shortName.compare(0, 3, kTemporaryStem) != 0 ||
        !equalsIgnoringAsciiCase(std::string_view(shortName).substr(8), kTemporaryExtension))
        return false;
    return shortName.substr(3, 5).find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos;
}

// Pads with zeros to at least `digits` places: 0x1F with 5 digits gives "0001F". The buffer holds
// 15 characters and the terminator, and a longer result would be cut.
std::string hexNumber(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// `folder` must not be empty, since back() is read. The root already ends in a slash, so "::/" and
// "A" give "::/A", while "::/A" and "B" give "::/A/B".
std::string childOf(const std::string& folder, const std::string& name) {
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

Entry publicEntry(const DirectoryEntry& entry) {
    return {entry.name(), entry.shortName, entry.folder(), entry.size};
}

}  // namespace

// Members are initialised in the order of their declaration, and `reader` is built from `bytes`,
// so `bytes` must stay first.
struct ImageVolume::OpenVolume {
    OpenVolume(const std::filesystem::path& rawFile, const VolumeLocation& location,
               const std::string& userPath)
        : bytes(rawFile, location, userPath), reader(bytes) {}
    ImageBytes bytes;
    FatReader reader;
};

ImageVolume::ImageVolume(VolumeLocation location, std::string userPath)
    : location_(std::move(location)), userPath_(std::move(userPath)) {
    // Holding this export keeps the raw view available for as long as the object lives. A null
    // view_ tells rawFile() that the image is itself the raw file.
    if (throughQemu(location_.kind))
        view_ = exportOf(location_.image, location_.kind, Access::Read, userPath_);
}

// A write goes through the writable export that its lock opened, and what follows it reads that.
std::filesystem::path ImageVolume::rawFile() const {
    if (!view_) return location_.image;
    // Asks again instead of using view_, because a writable export may have been opened since the
    // constructor ran. The path is copied into the result before the temporary shared_ptr lets go
    // of its export.
    return exportOf(location_.image, location_.kind, Access::Read, userPath_)->view();
}

Failure ImageVolume::damaged(const VolumeFault& fault) const {
    return Failure(
        FailureCode::DeviceIo, userPath_,
        "the disk image " + location_.image.string() + " has a damaged FAT volume: " + fault.what());
}

// The returned reference points into open_, so it must not be kept across forget() or runStep().
// When opening throws, open_ stays empty and the next call tries again.
const FatReader& ImageVolume::reader() {
    if (!open_) {
        try {
            open_ = std::make_shared<OpenVolume>(rawFile(), location_, userPath_);
        } catch (const VolumeFault& fault) {
            throw damaged(fault);
        }
    }
    return open_->reader;
}

void ImageVolume::forget() { open_.reset(); }

// Gives back the result whatever the exit status, for callers that must look at the volume before
// they report a failure; runReporting() is for those that need not. The first argument is the name
// of the tool.
ChildResult ImageVolume::runStep(std::vector<std::string> arguments, std::span<const std::uint8_t> input) {
    forget();
    VolumeLocation raw = location_;
    // Only the image path is swapped for the raw view; the rest of the location still tells mtools
    // which volume is meant.
    raw.image = rawFile();
    return runMtools(raw, std::move(arguments), input, userPath_);
}

ChildResult ImageVolume::runReporting(std::vector<std::string> arguments,
                                      std::span<const std::uint8_t> input) {
    ChildResult result = runStep(std::move(arguments), input);
    if (!result.succeeded()) throw mtoolsFailure(result.errors, userPath_);
    return result;
}

// A step that fails may have done part of its work: the failure says what the volume now holds,
// with the number of what mtools said unless the work was done after all.
Failure ImageVolume::stoppedPartWay(const std::string& tool, const std::string& errors,
                                    const std::string& state, bool done) const {
    const Failure told = mtoolsFailure(errors, userPath_);
    std::string message = errors;
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    std::replace(message.begin(), message.end(), '\n', ' ');
    // With `done` set, the code is DeviceIo whatever mtools complained of, because the requested
    // change did happen. Trailing newlines and spaces are cut before the inner newlines become
    // spaces, so "a\nb\n" is shown as "a b".
    return Failure(
        done ? FailureCode::DeviceIo : told.code(), userPath_,
        tool + " failed part-way (" + (message.empty() ? "no message" : message) + "): " + state +
            "; check the volume with fsck.fat, for the clusters of a step that stopped part-way are lost");
}

// What the volume holds after a rename that failed: the new content, the old one, or neither.
Failure ImageVolume::afterFailedRename(const VolumePath& file, const std::string& temporary,
                                       std::span<const std::uint8_t> content, bool existed,
                                       const std::string& errors) {
    // Judges by the volume, not by what mren said: the file is looked up again and its bytes
    // compared with the new content. The Failure is returned for the caller to throw, and one
    // raised by the lookup, the read or the clean-up is folded into the message rather than
    // replacing the report of the rename.
    try {
        const Located now = locate(file);
        if (now.entry && !now.entry->folder()) {
            const std::vector<std::uint8_t> held = read(file);
            if (std::equal(held.begin(), held.end(), content.begin(), content.end()))
                return stoppedPartWay("mren", errors, "the new file is in place", true);
            // The target does not hold the new content, so the temporary copy is dropped to give
            // its clusters back.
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

std::vector<std::uint8_t> ImageVolume::run(std::vector<std::string> arguments,
                                           std::span<const std::uint8_t> input) {
    return runReporting(std::move(arguments), input).output;
}

ImageVolume::Folder ImageVolume::rootFolder() {
    try {
        // "::" is how mtools names the image it was given, so paths built from here can be passed
        // to it as they are.
        return {"::/", reader().root().entries};
    } catch (const VolumeFault& fault) {
        throw damaged(fault);
    }
}

ImageVolume::Folder ImageVolume::childFolder(const Folder& parent, const DirectoryEntry& entry) {
    // The path is made of short names that handed() has checked, not of what the user typed. This
    // runs outside the try block because handed() throws a finished Failure already.
    const std::string path = childOf(parent.path, handed(parent, entry));
    try {
        return {path, reader().folder(entry).entries};
    } catch (const VolumeFault& fault) {
        throw damaged(fault);
    }
}

// How many entries of the folder, trusted or not, bear `name` as their long or short name.
std::size_t ImageVolume::bearers(const Folder& folder, const std::string& name) const {
    // An entry whose long and short names both match counts once. Entries that are not trusted
    // count too, since mtools may still find them by that name.
    return static_cast<std::size_t>(
        std::count_if(folder.entries.begin(), folder.entries.end(), [&](const DirectoryEntry& entry) {
            return equalsIgnoringAsciiCase(entry.shortName, name) ||
                   equalsIgnoringAsciiCase(entry.longName, name);
        }));
}

Failure ImageVolume::ambiguous(const Folder& folder, const std::string& name) const {
    return damaged(VolumeFault(folder.path + " holds more than one entry named " + name));
}

// Two entries of one name are a damaged folder: which one mtools would take is not ours to guess.
const DirectoryEntry* ImageVolume::match(const Folder& folder, const std::string& name) const {
    // Returns a trusted entry or null; the pointer is into folder.entries and lasts no longer than
    // that list. One trusted and one untrusted entry of the same name make two bearers and throw,
    // while an untrusted one alone gives null, which requireFreeName() catches before something
    // new is created.
    const auto found =
        std::find_if(folder.entries.begin(), folder.entries.end(), [&](const DirectoryEntry& entry) {
            return entry.trusted && (equalsIgnoringAsciiCase(entry.shortName, name) ||
                                     equalsIgnoringAsciiCase(entry.longName, name));
        });
    if (found == folder.entries.end()) return nullptr;
    if (bearers(folder, name) > 1) throw ambiguous(folder, name);
    return &*found;
}

std::string ImageVolume::handed(const Folder& folder, const DirectoryEntry& entry) const {
    // The short name must have exactly one bearer. If it is also the long name of another entry,
    // the count is 2 and the step is refused before mtools could act on the wrong one.
    if (!entry.trusted || bearers(folder, entry.shortName) != 1) throw ambiguous(folder, entry.shortName);
    return entry.shortName;
}

// A new name that an entry which cannot be trusted bears would reach that entry through mtools.
void ImageVolume::requireFreeName(const Folder& folder, const std::string& name) const {
    // Callers come here after match() found nothing, so a bearer that is left can only be an
    // untrusted entry, as the message says.
    if (bearers(folder, name) > 0)
        throw damaged(
            VolumeFault(folder.path + " holds an entry named " + name + " whose name is not valid"));
}

ImageVolume::Folder ImageVolume::folderAt(const VolumePath& path, std::size_t components) {
    Folder folder = rootFolder();
    for (std::size_t i = 0; i < components; ++i) {
        const DirectoryEntry* entry = match(folder, path[i]);
        if (!entry || !entry->folder()) throw Failure(FailureCode::PathNotFound, userPath_);
        // `entry` points into the folder being replaced: childFolder() is done with it before the
        // assignment, and it must not be used afterwards.
        folder = childFolder(folder, *entry);
    }
    return folder;
}

ImageVolume::Located ImageVolume::locate(const VolumePath& path) {
    // The root has no directory entry of its own, so a nameless folder entry stands for it.
    // Returning here also keeps size() - 1 below from wrapping around on an empty path.
    if (path.empty()) return {rootFolder(), DirectoryEntry{"", "", DirectoryEntry::kFolder, 0, 0, true}};
    // For A/B/C this walks A and B, then looks for C among the entries of B. A missing A or B
    // throws PathNotFound, while a missing C leaves `entry` empty for the caller to judge.
    Located located{folderAt(path, path.size() - 1), std::nullopt};
    if (const DirectoryEntry* entry = match(located.folder, path.back())) located.entry = *entry;
    return located;
}

std::optional<Entry> ImageVolume::find(const VolumePath& path) {
    const Located located = locate(path);
    if (!located.entry) return std::nullopt;
    return publicEntry(*located.entry);
}

std::vector<Entry> ImageVolume::list(const VolumePath& path) {
    const Located located = locate(path);
    if (!located.entry || !located.entry->folder()) throw Failure(FailureCode::PathNotFound, userPath_);
    const Folder folder = path.empty() ? located.folder : childFolder(located.folder, *located.entry);
    std::vector<Entry> entries;
    for (const DirectoryEntry& entry : folder.entries)
        if (entry.trusted) entries.push_back(publicEntry(entry));
    return entries;
}

// Returned by value because read() passes a temporary Located, which is gone by the time the
// content is read.
DirectoryEntry ImageVolume::existingFile(const Located& located) const {
    if (!located.entry) throw Failure(FailureCode::FileNotFound, userPath_);
    if (located.entry->folder())
        throw Failure(FailureCode::PathFileAccess, userPath_, "not a regular file");
    return *located.entry;
}

std::vector<std::uint8_t> ImageVolume::read(const VolumePath& file) {
    const DirectoryEntry entry = existingFile(locate(file));
    try {
        return reader().content(entry);
    } catch (const VolumeFault& fault) {
        throw damaged(fault);
    }
}

std::string ImageVolume::temporaryNameIn(const Folder& folder) const {
    std::random_device random;
    for (;;) {
        // The mask keeps 20 bits, which fill the five digits isTemporaryName() expects, so a copy
        // left by a killed write is recognised by the next one. A name that some entry already
        // bears is drawn again.
        std::string name = std::string(kTemporaryStem) + hexNumber(random() & 0xFFFFF, 5) +
                           std::string(kTemporaryExtension);
        if (bearers(folder, name) == 0) return name;
    }
}

// A write that was killed part-way leaves its temporary file; the lock keeps every other writer
// out, so whatever temporary file is there now is such a leftover.
void ImageVolume::removeLeftovers(const VolumePath& file) {
    // Needs the lock held and a path that is not empty. All leftovers go in one mdel call, which
    // is skipped when only the tool's name is in the list.
    const Folder folder = folderAt(file, file.size() - 1);
    std::vector<std::string> arguments = {"mdel"};
    for (const DirectoryEntry& entry : folder.entries)
        if (entry.trusted && !entry.folder() && isTemporaryName(entry.shortName))
            arguments.push_back(childOf(folder.path, handed(folder, entry)));
    if (arguments.size() > 1) run(std::move(arguments));
}

// mcopy ends a copy that fills the volume without failing, the file cut short: only its
// length tells.
void ImageVolume::copyIn(const VolumePath& file, const std::string& path, const std::string& name,
                         std::span<const std::uint8_t> content) {
    // The "-" makes mcopy read `content` from its standard input, and "-D s" settles a name clash
    // by skipping instead of asking. The folder is then read afresh: 10000 bytes sent and an entry
    // of 8192 found is a failure, even though mcopy reported success.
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
    // Rounds up to whole clusters: 5000 bytes in clusters of 2048 give 7047 / 2048 = 3, so 6144
    // bytes are needed. Empty content needs 0 and passes on a full volume.
    const std::uint64_t needed = (bytes + clusterBytes - 1) / clusterBytes * clusterBytes;
    if (needed > freeBytes)
        throw Failure(
            FailureCode::DiskFull, userPath_,
            "the new file goes in beside the old one before it replaces it, so the volume needs " +
                std::to_string(needed) + " bytes free, and it has " + std::to_string(freeBytes));
}

void ImageVolume::replace(const VolumePath& file, std::span<const std::uint8_t> content) {
    const ImageWriteLock lock(location_, userPath_);
    // Must come before removeLeftovers(), which takes size() - 1 of the path.
    if (file.empty()) throw Failure(FailureCode::PathFileAccess, userPath_, "a folder is in the way");
    // Done before the folder is listed and the free space measured, so that leftovers neither
    // appear in `located` nor take up room the new content could use.
    removeLeftovers(file);
    const Located located = locate(file);
    if (located.entry && located.entry->folder())
        throw Failure(FailureCode::PathFileAccess, userPath_, "a folder is in the way");
    if (!located.entry) {
        if (!isValidLongName(file.back())) throw Failure(FailureCode::BadFileName, userPath_);
        requireFreeName(located.folder, file.back());
    }
    if (located.entry && located.entry->has(DirectoryEntry::kReadOnly))
        throw Failure(FailureCode::PermissionDenied, userPath_, "the file is read-only");
    requireRoomFor(content.size());
    const std::string temporaryName = temporaryNameIn(located.folder);
    const std::string temporary = childOf(located.folder.path, temporaryName);
    // match() ignores case, so the caller's spelling may differ from the entry's; an existing file
    // is replaced under its entry's own name.
    const std::string target =
        childOf(located.folder.path, located.entry ? located.entry->name() : file.back());
    try {
        // Up to the rename the target itself is untouched, so a failed or shortened copy only
        // needs its temporary file removed, and the first failure is passed on.
        copyIn(file, temporary, temporaryName, content);
    } catch (const Failure&) {
        removeQuietly(temporary);
        throw;
    }
    // "-D o" lets mren overwrite the target. runStep() is used so that a failure can be explained
    // by what the volume then holds.
    const ChildResult renamed = runStep({"mren", "-D", "o", temporary, target});
    if (!renamed.succeeded())
        throw afterFailedRename(file, temporary, content, located.entry.has_value(), renamed.errors);
    // The renamed file is a new entry without the old one's attributes, so hidden and system are
    // set again from the entry read earlier. Read-only needs no such step, as such a file was
    // refused above.
    if (located.entry && located.entry->has(DirectoryEntry::kHidden)) run({"mattrib", "+h", target});
    if (located.entry && located.entry->has(DirectoryEntry::kSystem)) run({"mattrib", "+s", target});
}

void ImageVolume::remove(const VolumePath& file) {
    const ImageWriteLock lock(location_, userPath_);
    const Located located = locate(file);
    const DirectoryEntry entry = existingFile(located);
    if (entry.has(DirectoryEntry::kReadOnly))
        throw Failure(FailureCode::PermissionDenied, userPath_, "the file is read-only");
    const ChildResult deleted =
        runStep({"mdel", childOf(located.folder.path, handed(located.folder, entry))});
    if (deleted.succeeded()) return;
    bool gone = false;
    try {
        // If the entry has gone in spite of the error, the deletion counts as done and the failure
        // is reported as DeviceIo. A lookup that itself fails leaves the outcome unknown, and the
        // message says so.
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
    const ImageWriteLock lock(location_, userPath_);
    const Located located = locate(folder);
    // An empty path is caught here too, because locate() gives the root an entry, so back() below
    // has a component to read. Parent folders are not created: a missing one has already thrown
    // PathNotFound.
    if (located.entry) throw Failure(FailureCode::PathFileAccess, userPath_, "it exists");
    if (!isValidLongName(folder.back())) throw Failure(FailureCode::BadFileName, userPath_);
    requireFreeName(located.folder, folder.back());
    run({"mmd", childOf(located.folder.path, folder.back())});
}

VolumeDetails ImageVolume::details() {
    try {
        return {reader().root().label, reader().freeBytes()};
    } catch (const VolumeFault& fault) {
        throw damaged(fault);
    }
}

}  // namespace platform::disk
