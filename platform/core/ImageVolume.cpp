#include "ImageVolume.h"

#include "AsciiCase.h"
#include "ChildProgram.h"
#include "FatNames.h"
#include "ImageLock.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform::disk {

namespace {

// Only the variables named here reach mtools. HOME is Debian's home for users without one (it
// never exists), so no ~/.mtoolsrc is read; MTOOLSRC is empty; the variables override whatever
// /etc/mtools.conf sets.
const std::vector<std::string>& mtoolsEnvironment() {
    static const std::vector<std::string> environment = {
        "HOME=/nonexistent",   "MTOOLSRC=/dev/null", "MTOOLS_SKIP_CHECK=1",
        "MTOOLS_LOWER_CASE=0", "MTOOLS_NO_VFAT=0",   "LC_ALL=C.UTF-8",
    };
    return environment;
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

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

constexpr std::string_view kTemporaryStem = "~VT";
constexpr std::string_view kTemporaryExtension = ".TMP";

// "~VT" and five hexadecimal digits: the temporary name of a new content.
bool isTemporaryName(const std::string& shortName) {
    if (shortName.size() != 12 || shortName.compare(0, 3, kTemporaryStem) != 0 ||
        !equalsIgnoringAsciiCase(std::string_view(shortName).substr(8), kTemporaryExtension))
        return false;
    return shortName.substr(3, 5).find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos;
}

std::string hexNumber(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// A missing mtools is no missing file: it says what to install.
ChildResult runMtools(const ChildRequest& request, const std::string& userPath) {
    try {
        return runChild(request);
    } catch (const Failure& failure) {
        if (failure.code() != FailureCode::FileNotFound || failure.path() != request.arguments.front())
            throw;
        throw Failure(FailureCode::DeviceIo, userPath,
                      request.arguments.front() +
                          " cannot be started: disk images are written with mtools; install the package "
                          "mtools");
    }
}

// The volume's bytes in the image file: from its boot sector to the end of the file, a VHD's
// footer left out.
class ImageBytes : public VolumeBytes {
public:
    ImageBytes(const VolumeLocation& location, const std::string& userPath)
        : image_(location.image), userPath_(userPath), offset_(location.offset) {
        fd_ = ::open(image_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) throw fail(std::strerror(errno));
        struct stat info {};
        if (::fstat(fd_, &info) != 0) {
            ::close(fd_);
            throw fail(std::strerror(errno));
        }
        const std::uint64_t footer = location.kind == ImageKind::FixedVhd ? 512 : 0;
        const auto fileSize = static_cast<std::uint64_t>(info.st_size);
        size_ = fileSize > offset_ + footer ? fileSize - offset_ - footer : 0;
    }
    ~ImageBytes() override { ::close(fd_); }
    ImageBytes(const ImageBytes&) = delete;
    ImageBytes& operator=(const ImageBytes&) = delete;

    std::uint64_t size() const override { return size_; }

    void read(std::uint64_t offset, std::span<std::uint8_t> into) const override {
        std::size_t done = 0;
        while (done < into.size()) {
            const ssize_t got = ::pread(fd_, into.data() + done, into.size() - done,
                                        static_cast<off_t>(offset_ + offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) throw fail(std::strerror(errno));
            if (got == 0) throw fail("ended while it was read");
            done += static_cast<std::size_t>(got);
        }
    }

private:
    Failure fail(const std::string& reason) const {
        return Failure(FailureCode::DeviceIo, userPath_,
                       "the disk image " + image_.string() + ": " + reason);
    }

    std::filesystem::path image_;
    std::string userPath_;
    std::uint64_t offset_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

std::string childOf(const std::string& folder, const std::string& name) {
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

Entry publicEntry(const DirectoryEntry& entry) {
    return {entry.name(), entry.shortName, entry.folder(), entry.size};
}

}  // namespace

struct ImageVolume::OpenVolume {
    OpenVolume(const VolumeLocation& location, const std::string& userPath)
        : bytes(location, userPath), reader(bytes) {}
    ImageBytes bytes;
    FatReader reader;
};

ImageVolume::ImageVolume(VolumeLocation location, std::string userPath)
    : location_(std::move(location)), userPath_(std::move(userPath)) {}

Failure ImageVolume::damaged(const VolumeFault& fault) const {
    return Failure(
        FailureCode::DeviceIo, userPath_,
        "the disk image " + location_.image.string() + " has a damaged FAT volume: " + fault.what());
}

const FatReader& ImageVolume::reader() {
    if (!open_) {
        try {
            open_ = std::make_shared<OpenVolume>(location_, userPath_);
        } catch (const VolumeFault& fault) {
            throw damaged(fault);
        }
    }
    return open_->reader;
}

void ImageVolume::forget() { open_.reset(); }

ChildResult ImageVolume::runReporting(std::vector<std::string> arguments,
                                      std::span<const std::uint8_t> input) {
    const std::string image = location_.image.string() + "@@" + std::to_string(location_.offset);
    arguments.insert(arguments.begin() + 1, {"-i", image});
    forget();
    ChildResult result = runMtools({std::move(arguments), mtoolsEnvironment(), input}, userPath_);
    if (!result.succeeded()) throw mtoolsFailure(result.errors, userPath_);
    return result;
}

std::vector<std::uint8_t> ImageVolume::run(std::vector<std::string> arguments,
                                           std::span<const std::uint8_t> input) {
    return runReporting(std::move(arguments), input).output;
}

ImageVolume::Folder ImageVolume::rootFolder() {
    try {
        return {"::/", reader().root().entries};
    } catch (const VolumeFault& fault) {
        throw damaged(fault);
    }
}

ImageVolume::Folder ImageVolume::childFolder(const Folder& parent, const DirectoryEntry& entry) {
    const std::string path = childOf(parent.path, handed(parent, entry));
    try {
        return {path, reader().folder(entry).entries};
    } catch (const VolumeFault& fault) {
        throw damaged(fault);
    }
}

// How many entries of the folder, trusted or not, bear `name` as their long or short name.
std::size_t ImageVolume::bearers(const Folder& folder, const std::string& name) const {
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
    if (!entry.trusted || bearers(folder, entry.shortName) != 1) throw ambiguous(folder, entry.shortName);
    return entry.shortName;
}

// A new name that an entry which cannot be trusted bears would reach that entry through mtools.
void ImageVolume::requireFreeName(const Folder& folder, const std::string& name) const {
    if (bearers(folder, name) > 0)
        throw damaged(
            VolumeFault(folder.path + " holds an entry named " + name + " whose name is not valid"));
}

ImageVolume::Folder ImageVolume::folderAt(const VolumePath& path, std::size_t components) {
    Folder folder = rootFolder();
    for (std::size_t i = 0; i < components; ++i) {
        const DirectoryEntry* entry = match(folder, path[i]);
        if (!entry || !entry->folder()) throw Failure(FailureCode::PathNotFound, userPath_);
        folder = childFolder(folder, *entry);
    }
    return folder;
}

ImageVolume::Located ImageVolume::locate(const VolumePath& path) {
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
    const Folder folder = path.empty() ? located.folder : childFolder(located.folder, *located.entry);
    std::vector<Entry> entries;
    for (const DirectoryEntry& entry : folder.entries)
        if (entry.trusted) entries.push_back(publicEntry(entry));
    return entries;
}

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
        std::string name = std::string(kTemporaryStem) + hexNumber(random() & 0xFFFFF, 5) +
                           std::string(kTemporaryExtension);
        if (bearers(folder, name) == 0) return name;
    }
}

// A write that was killed part-way leaves its temporary file; the lock keeps every other writer
// out, so whatever temporary file is there now is such a leftover.
void ImageVolume::removeLeftovers(const VolumePath& file) {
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

void ImageVolume::replace(const VolumePath& file, std::span<const std::uint8_t> content) {
    const ImageWriteLock lock(location_.image, userPath_);
    if (file.empty()) throw Failure(FailureCode::PathFileAccess, userPath_, "a folder is in the way");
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
    const std::string target =
        childOf(located.folder.path, located.entry ? located.entry->name() : file.back());
    try {
        copyIn(file, temporary, temporaryName, content);
        run({"mren", "-D", "o", temporary, target});
    } catch (const Failure&) {
        try {
            run({"mdel", temporary});
        } catch (const Failure&) {
            // Not there: mcopy took it back itself, or it never began.
        }
        throw;
    }
    if (located.entry && located.entry->has(DirectoryEntry::kHidden)) run({"mattrib", "+h", target});
    if (located.entry && located.entry->has(DirectoryEntry::kSystem)) run({"mattrib", "+s", target});
}

void ImageVolume::remove(const VolumePath& file) {
    const ImageWriteLock lock(location_.image, userPath_);
    const Located located = locate(file);
    const DirectoryEntry entry = existingFile(located);
    if (entry.has(DirectoryEntry::kReadOnly))
        throw Failure(FailureCode::PermissionDenied, userPath_, "the file is read-only");
    run({"mdel", childOf(located.folder.path, handed(located.folder, entry))});
}

void ImageVolume::makeDirectory(const VolumePath& folder) {
    const ImageWriteLock lock(location_.image, userPath_);
    const Located located = locate(folder);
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
