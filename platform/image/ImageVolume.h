// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/process/ChildProgram.h"
#include "platform/image/DiskImage.h"
#include "platform/base/Failure.h"
#include "platform/fat/FatDirectory.h"
#include "platform/image/MtoolsNames.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The file operations on the FAT volume inside a disk image. Folders and files are read from
// the volume's own bytes (FatDirectory.h); writes are carried out by mtools (child processes
// with argument lists, with a configuration of their own: nothing of the user's ~/.mtoolsrc or
// environment counts; Mtools.h). A path is a list of components below the volume's root, each matched
// without regard to case against the long and the short names, as on FAT; mtools is then given
// only 8.3 names read from the volume, each borne by one entry of its folder alone as mtools
// compares names (MtoolsNames.h), and new names. Every
// failure is a numbered Failure naming userPath, mtools' own message as its detail; a volume
// that does not read exactly is Failure 57. Each object is one operation.
namespace platform::disk {

struct Entry {
    std::string name;       // the long name, else the short one, as stored
    std::string shortName;  // "LONGNA~1.TXT"
    bool folder = false;
    std::uint64_t size = 0;
};

struct VolumeDetails {
    std::string label;  // empty when the volume has none
    std::uint64_t freeBytes = 0;
};

using VolumePath = std::vector<std::string>;

class RawExport;

class ImageVolume {
public:
    ImageVolume(VolumeLocation location, std::string userPath);

    const VolumeLocation& location() const noexcept { return location_; }
    // The file that holds the disk's raw data: the image itself, or QEMU's raw view of it.
    std::filesystem::path rawFile() const;

    // nullopt when the last component is not there; Failure 76 when a folder above it is not.
    std::optional<Entry> find(const VolumePath& path);
    std::vector<Entry> list(const VolumePath& folder);
    std::vector<std::uint8_t> read(const VolumePath& file);
    // The new content goes in under a temporary name in the same folder, then is renamed over
    // the old file: no half-written file under its name. A read-only file is left alone. The
    // temporary files of writes that were killed part-way are removed first. A step of mtools
    // that fails is reported with what the volume holds then (the new file or the old one).
    void replace(const VolumePath& file, std::span<const std::uint8_t> content);
    void remove(const VolumePath& file);
    void makeDirectory(const VolumePath& folder);
    VolumeDetails details();

private:
    using Folder = MtoolsFolder;
    struct Located {
        Folder folder;
        std::optional<DirectoryEntry> entry;
    };
    struct OpenVolume;

    const FatReader& reader();
    void forget();
    Failure damaged(const VolumeFault& fault) const;
    Failure ambiguous(const Folder& folder, const std::string& name) const;
    Folder rootFolder();
    Folder childFolder(const Folder& parent, const DirectoryEntry& entry);
    Folder folderAt(const VolumePath& path, std::size_t components);
    Located locate(const VolumePath& path);
    const DirectoryEntry* match(const Folder& folder, const std::string& name) const;
    std::size_t bearersInMtools(const Folder& folder, const std::string& name) const;
    std::string handed(const Folder& folder, const DirectoryEntry& entry) const;
    void requireFreeName(const Folder& folder, const std::string& name) const;
    DirectoryEntry existingFile(const Located& located) const;
    std::vector<std::uint8_t> run(std::vector<std::string> arguments,
                                  std::span<const std::uint8_t> input = {});
    ChildResult runStep(std::vector<std::string> arguments, std::span<const std::uint8_t> input = {});
    ChildResult runReporting(std::vector<std::string> arguments, std::span<const std::uint8_t> input);

    // VolumeWrites.cpp
    bool viewWentAway() const;
    // Runs a write under its lock; `held` is what the volume holds should QEMU's view of it go
    // away meanwhile, which the write updates as it goes.
    void writing(std::string held, const std::function<void(std::string& held)>& write);
    void replaceLocked(const VolumePath& file, std::span<const std::uint8_t> content, std::string& held);
    void removeLocked(const VolumePath& file);
    void requireRoomFor(std::uint64_t bytes);
    void copyIn(const VolumePath& file, const std::string& path, const std::string& name,
                std::span<const std::uint8_t> content);
    bool keepsLongName(const Folder& folder, const DirectoryEntry& old) const;
    void restoreShortName(const VolumePath& file, const DirectoryEntry& old);
    std::string renameTarget(const VolumePath& file, const Located& located) const;
    void finishInPlace(const VolumePath& file, const DirectoryEntry& old);
    Failure stoppedPartWay(const std::string& tool, const std::string& errors, const std::string& state,
                           bool done) const;
    Failure afterFailedRename(const VolumePath& file, const std::string& temporary,
                              std::span<const std::uint8_t> content, bool existed,
                              const std::string& errors);
    void removeQuietly(const std::string& path);

    // VolumeLeftovers.cpp
    std::string temporaryNameIn(const Folder& folder) const;
    Failure refusedAsDamaged(const std::string& fault) const;
    void requireOwnChains(const std::vector<DirectoryEntry>& files);
    void clearLeftovers(const VolumePath& file);

    VolumeLocation location_;
    std::string userPath_;
    std::shared_ptr<OpenVolume> open_;  // read again after every write
    std::shared_ptr<RawExport> view_;   // held for the operation, for a format of QEMU's
};

}  // namespace platform::disk
