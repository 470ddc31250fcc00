// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/ImageVolume.h"

#include "platform/base/AsciiCase.h"
#include "platform/process/ChildProgram.h"
#include "platform/image/ImageBytes.h"
#include "platform/image/ExportRegistry.h"
#include "platform/image/Mtools.h"

#include <algorithm>
#include <utility>

namespace platform::disk {

namespace {

// Finds, lists and reads files in the FAT volume of a disk image, and runs the mtools steps that
// change it. A path is walked from the root one component at a time: locate() gives the folder and
// the entry found in it, and find(), list() and read() start from that. Reads share one open
// volume, which reader() opens on first use; runStep() drops it before mtools runs, so that later
// reads see the changed volume. A VolumeFault met on the way is turned by damaged() into a Failure
// that names the image.
Entry publicEntry(const DirectoryEntry& entry) {
    return {entry.name(), entry.shortName, entry.folder(), entry.size};
}

}  // namespace

// reader is built from bytes, and members are initialised in the order they are declared, so bytes
// must stay first.
struct ImageVolume::OpenVolume {
    OpenVolume(const std::filesystem::path& rawFile, const VolumeLocation& location,
               const std::string& userPath)
        : bytes(rawFile, location, userPath), reader(bytes) {}
    ImageBytes bytes;
    FatReader reader;
};

ImageVolume::ImageVolume(VolumeLocation location, std::string userPath)
    : location_(std::move(location)), userPath_(std::move(userPath)) {
    if (throughQemu(location_.kind))
        view_ = exportOf(location_.image, location_.kind, Access::Read, userPath_);
}

// A write goes through the writable export that its lock opened, and what follows it reads that.
std::filesystem::path ImageVolume::rawFile() const {
    // view_ only tells here that the image goes through QEMU; the export is asked for anew, since
    // the one to read may have changed since the constructor ran.
    if (!view_) return location_.image;
    return exportOf(location_.image, location_.kind, Access::Read, userPath_)->view();
}

Failure ImageVolume::damaged(const VolumeFault& fault) const {
    return Failure(
        FailureCode::DeviceIo, userPath_,
        "the disk image " + location_.image.string() + " has a damaged FAT volume: " + fault.what());
}

// The reference holds until forget() drops the volume, so it must not be kept across runStep().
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

// Returns the result whatever the exit status, for callers that handle a failed step themselves;
// runReporting() throws instead. Only the image path is replaced in the copied location, so mtools
// works on the raw data with the rest of the location unchanged.
ChildResult ImageVolume::runStep(std::vector<std::string> arguments, std::span<const std::uint8_t> input) {
    forget();
    VolumeLocation raw = location_;
    raw.image = rawFile();
    return runMtools(raw, std::move(arguments), input, userPath_);
}

ChildResult ImageVolume::runReporting(std::vector<std::string> arguments,
                                      std::span<const std::uint8_t> input) {
    ChildResult result = runStep(std::move(arguments), input);
    if (!result.succeeded()) throw mtoolsFailure(result.errors, userPath_);
    return result;
}

std::vector<std::uint8_t> ImageVolume::run(std::vector<std::string> arguments,
                                           std::span<const std::uint8_t> input) {
    return runReporting(std::move(arguments), input).output;
}

ImageVolume::Folder ImageVolume::rootFolder() {
    try {
        // The qualifier is needed: within the class, the plain name would find this method and not
        // the free function.
        return disk::rootFolder(reader().root());
    } catch (const VolumeFault& fault) {
        throw damaged(fault);
    }
}

// mtools reaches the folder by its 8.3 name.
ImageVolume::Folder ImageVolume::childFolder(const Folder& parent, const DirectoryEntry& entry) {
    (void)handed(parent, entry);
    try {
        return disk::childFolder(parent, entry, reader().folder(entry));
    } catch (const VolumeFault& fault) {
        throw damaged(fault);
    }
}

Failure ImageVolume::ambiguous(const Folder& folder, const std::string& name) const {
    return damaged(VolumeFault(ambiguity(folder, name)));
}

std::size_t ImageVolume::bearersInMtools(const Folder& folder, const std::string& name) const {
    try {
        return mtoolsBearers(folder, name);
    } catch (const VolumeFault& fault) {
        throw damaged(fault);
    }
}

// Two entries of one name are a damaged folder: which one mtools would take is not ours to guess.
const DirectoryEntry* ImageVolume::match(const Folder& folder, const std::string& name) const {
    // The pointer returned leads into folder.entries, so it is good only while that folder lives
    // unchanged. Entries that are not trusted never match.
    const auto found =
        std::find_if(folder.entries.begin(), folder.entries.end(), [&](const DirectoryEntry& entry) {
            return entry.trusted && (equalsIgnoringAsciiCase(entry.shortName, name) ||
                                     equalsIgnoringAsciiCase(entry.longName, name));
        });
    if (found == folder.entries.end()) return nullptr;
    // find_if stops at the first match, so the bearers of the name are counted separately before
    // that match is believed.
    if (bearers(folder, name) > 1) throw ambiguous(folder, name);
    return &*found;
}

// mtools takes every name it is handed for a pattern; a valid 8.3 name holds none of its
// wildcards (* ? [ ] and the \ that escapes them), and one that it finds in no other entry
// reaches this entry alone.
std::string ImageVolume::handed(const Folder& folder, const DirectoryEntry& entry) const {
    // A count of 0 is refused as well as 2 or more: mtools would then not reach this entry by its
    // short name.
    if (!entry.trusted || bearersInMtools(folder, entry.shortName) != 1)
        throw ambiguous(folder, entry.shortName);
    return entry.shortName;
}

// A new name that another entry bears as mtools compares names would reach that entry instead.
void ImageVolume::requireFreeName(const Folder& folder, const std::string& name) const {
    if (bearers(folder, name) > 0)
        throw damaged(
            VolumeFault(folder.path + " holds an entry named " + name + " whose name is not valid"));
    if (bearersInMtools(folder, name) > 0)
        throw damaged(VolumeFault(folder.path + " holds an entry that mtools takes for " + name));
}

// Walks the first `components` names of the path: for A, B, C.TXT and 2 it returns the folder B,
// and for 0 the root. A name that is missing or belongs to a file ends the walk with PathNotFound.
ImageVolume::Folder ImageVolume::folderAt(const VolumePath& path, std::size_t components) {
    Folder folder = rootFolder();
    for (std::size_t i = 0; i < components; ++i) {
        const DirectoryEntry* entry = match(folder, path[i]);
        if (!entry || !entry->folder()) throw Failure(FailureCode::PathNotFound, userPath_);
        // entry points into the folder being replaced; the assignment happens after childFolder()
        // has returned, and entry must not be used after it.
        folder = childFolder(folder, *entry);
    }
    return folder;
}

ImageVolume::Located ImageVolume::locate(const VolumePath& path) {
    // The root has no directory entry of its own, so a trusted folder entry without a name is made
    // for it. Returning here also keeps path.size() - 1 below from wrapping around on an empty
    // path.
    if (path.empty()) return {rootFolder(), DirectoryEntry{"", "", DirectoryEntry::kFolder, 0, 0, true}};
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
    // For the root, locate() has already read the folder itself, and its nameless entry could not
    // be looked up in a parent.
    const Folder folder = path.empty() ? located.folder : childFolder(located.folder, *located.entry);
    std::vector<Entry> entries;
    for (const DirectoryEntry& entry : folder.entries)
        if (entry.trusted) entries.push_back(publicEntry(entry));
    return entries;
}

// A missing last component is FileNotFound here, while a missing folder above it has already
// thrown PathNotFound in locate().
DirectoryEntry ImageVolume::existingFile(const Located& located) const {
    if (!located.entry) throw Failure(FailureCode::FileNotFound, userPath_);
    if (located.entry->folder())
        throw Failure(FailureCode::PathFileAccess, userPath_, "not a regular file");
    return *located.entry;
}

std::vector<std::uint8_t> ImageVolume::read(const VolumePath& file) {
    // Stands outside the try block because locate() turns its own volume faults into Failures.
    const DirectoryEntry entry = existingFile(locate(file));
    try {
        return reader().content(entry);
    } catch (const VolumeFault& fault) {
        throw damaged(fault);
    }
}

VolumeDetails ImageVolume::details() {
    try {
        // Both calls use the same open volume, as nothing between them drops it.
        return {reader().root().label, reader().freeBytes()};
    } catch (const VolumeFault& fault) {
        throw damaged(fault);
    }
}

}  // namespace platform::disk
