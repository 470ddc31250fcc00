#include "ImageVolume.h"

#include "AsciiCase.h"
#include "ChildProgram.h"
#include "Failure.h"
#include "ImageLock.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>
#include <utility>

namespace platform::disk {

namespace {

// Only the variables named here reach mtools. HOME is Debian's home for users without one (it
// never exists), so no ~/.mtoolsrc is read; MTOOLSRC is empty; the variables override whatever
// /etc/mtools.conf sets, and fix the listing's format that parseListing reads.
const std::vector<std::string>& mtoolsEnvironment() {
    static const std::vector<std::string> environment = {
        "HOME=/nonexistent",
        "MTOOLSRC=/dev/null",
        "MTOOLS_SKIP_CHECK=1",
        "MTOOLS_LOWER_CASE=0",
        "MTOOLS_NO_VFAT=0",
        "MTOOLS_DOTTED_DIR=0",
        "MTOOLS_TWENTY_FOUR_HOUR_CLOCK=1",
        "MTOOLS_DATE_STRING=yyyy-mm-dd",
        "LC_ALL=C.UTF-8",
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

bool isDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// One entry line: "LONGNA~1 TXT         3 2026-12-22   5:42  Long Name File.txt", the short
// name and extension in columns, then the size or <DIR>, the date, the time and, when it
// differs from the short name, the long name after two blanks.
std::optional<Entry> parseEntry(const std::string& line) {
    if (line.empty() || line.front() == ' ') return std::nullopt;
    std::vector<std::pair<std::string, std::size_t>> tokens;  // with the end of each
    std::istringstream words(line);
    for (std::string word; words >> word;) {
        const auto end = static_cast<std::size_t>(words.tellg() < 0 ? std::streamoff(line.size())
                                                                    : std::streamoff(words.tellg()));
        tokens.emplace_back(word, end);
    }
    for (std::size_t k = 1; k <= 2 && k + 2 < tokens.size(); ++k) {
        const std::string& size = tokens[k].first;
        if ((size != "<DIR>" && !isDigits(size)) || !contains(tokens[k + 1].first, "-") ||
            !contains(tokens[k + 2].first, ":"))
            continue;
        Entry entry;
        entry.shortName = tokens[0].first + (k == 2 ? "." + tokens[1].first : std::string());
        entry.folder = size == "<DIR>";
        entry.size = entry.folder ? 0 : std::stoull(size);
        const std::size_t afterTime = tokens[k + 2].second;
        entry.name = line.size() > afterTime + 2 ? line.substr(afterTime + 2) : entry.shortName;
        if (entry.shortName == "." || entry.shortName == "..") return std::nullopt;
        return entry;
    }
    return std::nullopt;
}

// Characters that no FAT name may hold.
bool isValidName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 ||
               std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
    });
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

}  // namespace

std::vector<Entry> parseListing(const std::string& text) {
    std::vector<Entry> entries;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (std::optional<Entry> entry = parseEntry(line)) entries.push_back(std::move(*entry));
    return entries;
}

ImageVolume::ImageVolume(VolumeLocation location, std::string userPath)
    : location_(std::move(location)), userPath_(std::move(userPath)) {}

ChildResult ImageVolume::runReporting(std::vector<std::string> arguments,
                                      std::span<const std::uint8_t> input) {
    const std::string image = location_.image.string() + "@@" + std::to_string(location_.offset);
    arguments.insert(arguments.begin() + 1, {"-i", image});
    ChildResult result = runChild({std::move(arguments), mtoolsEnvironment(), input});
    if (!result.succeeded()) throw mtoolsFailure(result.errors, userPath_);
    return result;
}

std::vector<std::uint8_t> ImageVolume::run(std::vector<std::string> arguments,
                                           std::span<const std::uint8_t> input) {
    return runReporting(std::move(arguments), input).output;
}

// mcopy ends a copy that fills the volume without failing, the file cut short: only its
// length tells.
void ImageVolume::copyIn(const std::string& folder, const std::string& name,
                         std::span<const std::uint8_t> content) {
    const ChildResult result = runReporting({"mcopy", "-D", "s", "-", childOf(folder, name)}, content);
    listings_.erase(folder);
    const std::vector<Entry>& entries = listing(folder);
    const auto written = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) {
        return equalsIgnoringAsciiCase(entry.shortName, name);
    });
    if (written == entries.end() || written->size != content.size())
        throw mtoolsFailure(result.errors.empty() ? "the copy was cut short" : result.errors, userPath_);
}

// Without -f, mdir counts the free space too, which only details() needs.
std::string ImageVolume::listingText(const std::string& folder, bool withFreeSpace) {
    std::vector<std::string> arguments = {"mdir", "-a", folder};
    if (!withFreeSpace) arguments.insert(arguments.begin() + 1, "-f");
    const std::vector<std::uint8_t> text = run(std::move(arguments));
    return {text.begin(), text.end()};
}

const std::vector<Entry>& ImageVolume::listing(const std::string& folder) {
    auto it = listings_.find(folder);
    if (it == listings_.end())
        it = listings_.emplace(folder, parseListing(listingText(folder, false))).first;
    return it->second;
}

std::string ImageVolume::childOf(const std::string& folder, const std::string& name) const {
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string ImageVolume::folderOf(const VolumePath& path, std::size_t components) {
    std::string folder = "::/";
    for (std::size_t i = 0; i < components; ++i) {
        const std::vector<Entry>& entries = listing(folder);
        const auto match = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) {
            return equalsIgnoringAsciiCase(entry.name, path[i]) ||
                   equalsIgnoringAsciiCase(entry.shortName, path[i]);
        });
        if (match == entries.end() || !match->folder) throw Failure(FailureCode::PathNotFound, userPath_);
        folder = childOf(folder, match->shortName);
    }
    return folder;
}

ImageVolume::Located ImageVolume::locate(const VolumePath& path) {
    if (path.empty()) return {"::/", Entry{"", "", true, 0}};
    Located located{folderOf(path, path.size() - 1), std::nullopt};
    const std::vector<Entry>& entries = listing(located.folder);
    const auto match = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) {
        return equalsIgnoringAsciiCase(entry.name, path.back()) ||
               equalsIgnoringAsciiCase(entry.shortName, path.back());
    });
    if (match != entries.end()) located.entry = *match;
    return located;
}

std::optional<Entry> ImageVolume::find(const VolumePath& path) { return locate(path).entry; }

std::vector<Entry> ImageVolume::list(const VolumePath& folder) {
    const Located located = locate(folder);
    if (!located.entry || !located.entry->folder) throw Failure(FailureCode::PathNotFound, userPath_);
    const std::string path =
        folder.empty() ? std::string("::/") : childOf(located.folder, located.entry->shortName);
    return listing(path);
}

Entry ImageVolume::existingFile(const Located& located) {
    if (!located.entry) throw Failure(FailureCode::FileNotFound, userPath_);
    if (located.entry->folder) throw Failure(FailureCode::PathFileAccess, userPath_, "not a regular file");
    return *located.entry;
}

std::vector<std::uint8_t> ImageVolume::read(const VolumePath& file) {
    const Located located = locate(file);
    const Entry entry = existingFile(located);
    return run({"mtype", childOf(located.folder, entry.shortName)});
}

// mattrib's flags stand before the name: "  A  SHR     ::/LOGO.SYS".
std::string ImageVolume::attributesOf(const std::string& file) {
    const std::vector<std::uint8_t> text = run({"mattrib", file});
    const std::string line(text.begin(), text.end());
    return line.substr(0, line.find("::"));
}

void ImageVolume::refuseReadOnly(const std::string& file) {
    if (contains(attributesOf(file), "R"))
        throw Failure(FailureCode::PermissionDenied, userPath_, "the file is read-only");
}

std::string ImageVolume::temporaryNameIn(const std::string& folder) {
    const std::vector<Entry>& entries = listing(folder);
    std::random_device random;
    for (;;) {
        std::string name = std::string(kTemporaryStem) + hexNumber(random() & 0xFFFFF, 5) +
                           std::string(kTemporaryExtension);
        if (std::none_of(entries.begin(), entries.end(), [&](const Entry& entry) {
                return equalsIgnoringAsciiCase(entry.shortName, name);
            }))
            return name;
    }
}

// A write that was killed part-way leaves its temporary file; the lock keeps every other writer
// out, so whatever temporary file is there now is such a leftover.
void ImageVolume::removeLeftovers(const std::string& folder) {
    std::vector<std::string> arguments = {"mdel"};
    for (const Entry& entry : listing(folder))
        if (!entry.folder && isTemporaryName(entry.shortName))
            arguments.push_back(childOf(folder, entry.shortName));
    if (arguments.size() == 1) return;
    listings_.erase(folder);
    run(std::move(arguments));
}

void ImageVolume::replace(const VolumePath& file, std::span<const std::uint8_t> content) {
    const ImageWriteLock lock(location_.image, userPath_);
    removeLeftovers(locate(file).folder);
    const Located located = locate(file);
    if (file.empty() || (located.entry && located.entry->folder))
        throw Failure(FailureCode::PathFileAccess, userPath_, "a folder is in the way");
    if (!located.entry && !isValidName(file.back())) throw Failure(FailureCode::BadFileName, userPath_);
    std::string attributes;
    if (located.entry) {
        attributes = attributesOf(childOf(located.folder, located.entry->shortName));
        if (contains(attributes, "R"))
            throw Failure(FailureCode::PermissionDenied, userPath_, "the file is read-only");
    }
    const std::string temporaryName = temporaryNameIn(located.folder);
    const std::string temporary = childOf(located.folder, temporaryName);
    const std::string target = childOf(located.folder, located.entry ? located.entry->name : file.back());
    try {
        copyIn(located.folder, temporaryName, content);
        listings_.clear();
        run({"mren", "-D", "o", temporary, target});
    } catch (const Failure&) {
        listings_.clear();
        try {
            run({"mdel", temporary});
        } catch (const Failure&) {
            // Not there: mcopy took it back itself, or it never began.
        }
        throw;
    }
    if (contains(attributes, "H")) run({"mattrib", "+h", target});
    if (contains(attributes, "S")) run({"mattrib", "+s", target});
}

void ImageVolume::remove(const VolumePath& file) {
    const ImageWriteLock lock(location_.image, userPath_);
    const Located located = locate(file);
    const std::string path = childOf(located.folder, existingFile(located).shortName);
    refuseReadOnly(path);
    listings_.clear();
    run({"mdel", path});
}

void ImageVolume::makeDirectory(const VolumePath& folder) {
    const ImageWriteLock lock(location_.image, userPath_);
    const Located located = locate(folder);
    if (located.entry) throw Failure(FailureCode::PathFileAccess, userPath_, "it exists");
    if (!isValidName(folder.back())) throw Failure(FailureCode::BadFileName, userPath_);
    listings_.clear();
    run({"mmd", childOf(located.folder, folder.back())});
}

// The root listing's heading and end: " Volume in drive : is WIN95" and
// "    66 959 360 bytes free".
VolumeDetails ImageVolume::details() {
    VolumeDetails details;
    std::istringstream lines(listingText("::/", true));
    const std::string labelIntro = " Volume in drive : is ";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(labelIntro, 0) == 0) details.label = trimmed(line.substr(labelIntro.size()));
        if (contains(line, "bytes free")) {
            std::uint64_t bytes = 0;
            for (char c : line.substr(0, line.find("bytes free")))
                if (c >= '0' && c <= '9') bytes = bytes * 10 + static_cast<std::uint64_t>(c - '0');
            details.freeBytes = bytes;
        }
    }
    return details;
}

}  // namespace platform::disk
