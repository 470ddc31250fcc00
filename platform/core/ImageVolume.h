#pragma once

#include "ChildProgram.h"
#include "DiskImage.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The file operations on the FAT volume inside a disk image, carried out by mtools (child
// processes with argument lists, with a configuration of their own: nothing of the user's
// ~/.mtoolsrc or environment counts). A path is a list of components below the volume's root,
// each matched without regard to case against the long and the short names, as on FAT; mtools
// is then given the short names, which no wildcard of its own can take apart. Every failure is
// a numbered Failure naming userPath, mtools' own message as its detail. Each object is one
// operation: its listings are read once.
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

class ImageVolume {
public:
    ImageVolume(VolumeLocation location, std::string userPath);

    const VolumeLocation& location() const noexcept { return location_; }

    // nullopt when the last component is not there; Failure 76 when a folder above it is not.
    std::optional<Entry> find(const VolumePath& path);
    std::vector<Entry> list(const VolumePath& folder);
    std::vector<std::uint8_t> read(const VolumePath& file);
    // The new content goes in under a temporary name in the same folder, then is renamed over
    // the old file: no half-written file under its name. A read-only file is left alone. The
    // temporary files of writes that were killed part-way are removed first.
    void replace(const VolumePath& file, std::span<const std::uint8_t> content);
    void remove(const VolumePath& file);
    void makeDirectory(const VolumePath& folder);
    VolumeDetails details();

private:
    struct Located {
        std::string folder;  // in mtools' terms: "::/WINDOWS"
        std::optional<Entry> entry;
    };
    Located locate(const VolumePath& path);
    std::string folderOf(const VolumePath& path, std::size_t components);
    std::string childOf(const std::string& folder, const std::string& name) const;
    const std::vector<Entry>& listing(const std::string& folder);
    std::string listingText(const std::string& folder, bool withFreeSpace);
    std::string attributesOf(const std::string& file);
    std::string temporaryNameIn(const std::string& folder);
    void removeLeftovers(const std::string& folder);
    std::vector<std::uint8_t> run(std::vector<std::string> arguments,
                                  std::span<const std::uint8_t> input = {});
    ChildResult runReporting(std::vector<std::string> arguments, std::span<const std::uint8_t> input);
    void copyIn(const std::string& folder, const std::string& name, std::span<const std::uint8_t> content);
    void refuseReadOnly(const std::string& file);
    Entry existingFile(const Located& located);

    VolumeLocation location_;
    std::string userPath_;
    std::map<std::string, std::vector<Entry>> listings_;
};

// The lines of an mdir listing that name entries ("." and ".." left out).
std::vector<Entry> parseListing(const std::string& text);

}  // namespace platform::disk
