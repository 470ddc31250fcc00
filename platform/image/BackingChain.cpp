// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/BackingChain.h"

#include "platform/process/ChildProgram.h"
#include "platform/image/DiskImage.h"
#include "platform/image/ImageHeaders.h"
#include "platform/image/ImageReader.h"
#include "platform/base/Failure.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cctype>
#include <functional>
#include <future>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace platform::disk {

namespace {

constexpr std::size_t kDeepestChain = 16;  // deeper is no disk of a PC

struct Level {
    std::string file;     // as qemu-img names it
    std::string backing;  // as QEMU resolves it against the image's folder; empty for none
    std::string backingFormat;
    std::vector<fs::path> diskFiles;  // beside the image itself: a VMDK's extents, a data file
    bool streamOptimized = false;     // a VMDK whose grains are compressed
    std::string unreadable;           // qemu-img's reason when it cannot read the image
};

std::string textAt(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key)).toString().toStdString();
}

// What the format's own part of qemu-img's answer says: the files that hold the disk, as QEMU
// opened them (every extent of a VMDK, a data file), and whether its grains are compressed.
void readFormatSpecific(const QJsonObject& info, Level& level) {
    const QJsonObject data =
        info.value(QLatin1String("format-specific")).toObject().value(QLatin1String("data")).toObject();
    level.streamOptimized = textAt(data, "create-type") == "streamOptimized";
    for (const auto& entry : data.value(QLatin1String("extents")).toArray()) {
        if (!entry.isObject()) continue;
        const QJsonObject extent = entry.toObject();
        level.diskFiles.emplace_back(textAt(extent, "filename"));
        level.streamOptimized |= extent.value(QLatin1String("compressed")).toBool();
    }
    if (const std::string dataFile = textAt(data, "data-file"); !dataFile.empty())
        level.diskFiles.emplace_back(dataFile);
}

// qemu-img with its answer in JSON, which it gives only when it could read the image.
ChildResult runQemuImg(std::vector<std::string> arguments, const std::string& userPath) {
    const ChildRequest request{std::move(arguments), {"LC_ALL=C.UTF-8"}, {}};
    ChildResult result;
    try {
        result = runChild(request);
    } catch (const Failure& failure) {
        if (failure.code() != FailureCode::FileNotFound) throw;
        throw Failure(FailureCode::FileNotFound, "qemu-img",
                      "not installed: install the package qemu-utils, then try again");
    }
    if (result.timedOut) throw Failure(FailureCode::DeviceIo, userPath, timeLimitText(request));
    return result;
}

QJsonDocument answerOf(const ChildResult& result) {
    if (!result.succeeded()) return {};
    return QJsonDocument::fromJson(QByteArray::fromRawData(
        reinterpret_cast<const char*>(result.output.data()), qsizetype(result.output.size())));
}

// Without the full name (QEMU could not resolve one), the name as the image has it.
Level levelFrom(const QJsonObject& info) {
    Level level;
    level.file = textAt(info, "filename");
    level.backing = textAt(info, "full-backing-filename");
    if (level.backing.empty()) level.backing = textAt(info, "backing-filename");
    level.backingFormat = textAt(info, "backing-filename-format");
    readFormatSpecific(info, level);
    return level;
}

// What qemu-img says of one image, without opening its backing file. -U reads it while a
// machine runs from it: the header is all that is read.
Level levelOf(const fs::path& image, const std::string& format, const std::string& userPath) {
    std::vector<std::string> arguments = {"qemu-img", "info", "-U", "--output=json"};
    if (!format.empty()) arguments.insert(arguments.end(), {"-f", format});
    arguments.push_back(fs::absolute(image).string());
    const ChildResult result = runQemuImg(std::move(arguments), userPath);
    const QJsonDocument answer = answerOf(result);
    if (answer.isObject()) return levelFrom(answer.object());
    Level level;
    level.unreadable = result.errors;
    while (!level.unreadable.empty() && std::isspace(static_cast<unsigned char>(level.unreadable.back())))
        level.unreadable.pop_back();
    if (level.unreadable.empty()) level.unreadable = "qemu-img cannot read it";
    return level;
}

// Every level of a qcow2's chain in one run of qemu-img, which follows the chain itself: nullopt
// when it cannot read all of it.
std::optional<std::vector<Level>> chainOf(const fs::path& image, const std::string& userPath) {
    const ChildResult result = runQemuImg({"qemu-img", "info", "-U", "--backing-chain", "--output=json",
                                           "-f", "qcow2", fs::absolute(image).string()},
                                          userPath);
    const QJsonDocument answer = answerOf(result);
    if (!answer.isArray()) return std::nullopt;
    std::vector<Level> levels;
    for (const auto& entry : answer.array()) levels.push_back(levelFrom(entry.toObject()));
    return levels;
}

// A backing file's name as QEMU resolves it: against the folder of the image that names it,
// unless it is absolute or names a protocol (a ':' before any '/': nbd:, json:, file:), which is
// taken as it stands.
std::string resolvedAsQemu(const fs::path& image, const std::string& name) {
    const std::size_t stop = name.find_first_of(":/");
    if (name.empty() || (stop != std::string::npos && (stop == 0 || name[stop] == ':'))) return name;
    return (fs::absolute(image).parent_path() / name).string();
}

// How much of the start of a qcow2 is read for its backing file's name: the first cluster of
// the images qemu-img makes. A name further in is left to qemu-img.
constexpr std::size_t kStartRead = 64 * 1024;

// A level as its own header tells it, when it is a qcow2 or read as raw, which names nothing
// further; nullopt for any other, whose backing file only qemu-img can tell.
std::optional<Level> levelByHeader(const fs::path& file, const std::string& format,
                                   const std::string& userPath) {
    const ImageReader reader(file, userPath);
    std::string driver = format;
    if (driver.empty() && kindOf(reader) == ImageKind::Raw) driver = "raw";
    if (driver.empty() && kindOf(reader) == ImageKind::Qcow2) driver = "qcow2";
    Level level;
    level.file = file.string();
    if (driver == "raw") return level;
    if (driver != "qcow2") return std::nullopt;
    const std::string start = reader.bytesAt(0, kStartRead);
    const std::optional<Qcow2Backing> backing =
        qcow2BackingOf({reinterpret_cast<const std::uint8_t*>(start.data()), start.size()});
    if (!backing) return std::nullopt;
    if (!backing->name.empty()) level.backing = resolvedAsQemu(file, backing->name);
    level.backingFormat = backing->format;
    return level;
}

Failure refusal(const std::string& userPath, const fs::path& image, const std::string& reason) {
    return Failure(FailureCode::PathFileAccess, userPath,
                   "the disk image " + image.string() + " " + reason);
}

Failure damage(const std::string& userPath, const fs::path& image, const std::string& reason) {
    return Failure(FailureCode::DeviceIo, userPath, "the disk image " + image.string() + " " + reason);
}

std::string kindOfFile(fs::file_type type) {
    switch (type) {
    case fs::file_type::directory: return "a folder";
    case fs::file_type::fifo: return "a FIFO";
    case fs::file_type::block:
    case fs::file_type::character: return "a device";
    case fs::file_type::socket: return "a socket";
    default: return "no regular file";
    }
}

void refuseFilesElsewhere(const fs::path& image, const Level& level, const std::string& userPath) {
    for (const fs::path& file : level.diskFiles) refuseDiskFileElsewhere(image, file, userPath);
}

// QEMU writes a stream-optimized VMDK only from its start to its end, as a conversion does.
Failure streamOptimized(const fs::path& image, const std::string& userPath) {
    fs::path sparse = image;
    sparse.replace_filename(image.stem().string() + "-sparse.vmdk");
    return refusal(userPath, image,
                   "is a stream-optimized VMDK, which QEMU cannot write into: convert it with qemu-img "
                   "convert -O vmdk " +
                       image.string() + " " + sparse.string() + " (or qemu-img convert -O raw " +
                       image.string() + " " + rawConversionOf(image).string() +
                       ") and choose that as drive C:");
}

// The chain as it is walked: the files above the next level, the top first.
struct Walk {
    fs::path top;
    fs::path current;
    std::vector<fs::path> below;  // the backing files so far, nearest first
    std::vector<fs::path> seen;   // every level's real path
};

// The backing file that `level` names, once it is a regular file of this machine, new to the
// chain, and the chain is no deeper than a PC's disk.
fs::path nextBackingFile(const Walk& walk, const Level& level, const std::string& userPath) {
    fs::path backing(level.backing);
    if (!backing.is_absolute())
        throw refusal(
            userPath, walk.current,
            "names " + level.backing + " as its backing file, which is not a file on this machine");
    std::error_code error;
    const fs::file_type type = fs::status(backing, error).type();
    if (type == fs::file_type::not_found)
        throw damage(userPath, walk.top,
                     "is an overlay whose backing file " + backing.string() + " is missing");
    if (type != fs::file_type::regular)
        throw refusal(userPath, walk.current,
                      "names " + backing.string() + " as its backing file, which is " + kindOfFile(type) +
                          ", not a disk image");
    if (std::find(walk.seen.begin(), walk.seen.end(), fs::canonical(backing, error)) != walk.seen.end())
        throw damage(userPath, walk.top,
                     "has backing files that run in a loop: " + walk.current.string() + " names " +
                         backing.string() + ", which is above it in the chain");
    if (walk.below.size() == kDeepestChain)
        throw damage(userPath, walk.top,
                     "has more than " + std::to_string(kDeepestChain) + " backing files");
    return backing;
}

}  // namespace

Failure qemuCannotOpen(const fs::path& image, ImageKind kind, const std::string& reason,
                       const std::string& userPath) {
    return damage(userPath, image, "is a " + describe(kind) + " that QEMU cannot open: " + reason);
}

namespace {

// Where the levels come from as the chain is walked; nullopt when the one asked for cannot be told.
using LevelSource = std::function<std::optional<Level>(const fs::path& file, const std::string& format)>;

// Every check of every level, walking the chain from the top; nullopt when the source cannot tell
// a level.
std::optional<QemuFiles> walkChain(const fs::path& image, ImageKind kind, const std::string& userPath,
                                   const LevelSource& levelAt) {
    refuseByHeaders(image, kind, userPath);
    std::optional<Level> level = levelAt(image, qemuDriver(kind));
    if (!level) return std::nullopt;
    if (!level->unreadable.empty()) throw qemuCannotOpen(image, kind, level->unreadable, userPath);
    if (level->streamOptimized) throw streamOptimized(image, userPath);
    refuseFilesElsewhere(image, *level, userPath);
    std::error_code error;
    Walk walk{image, image, {}, {fs::canonical(image, error)}};
    while (!level->backing.empty()) {
        const fs::path backing = nextBackingFile(walk, *level, userPath);
        // Read as raw, a backing file opens nothing else, whatever its signature.
        if (level->backingFormat != "raw") refuseByHeaders(backing, kindOf(backing, userPath), userPath);
        walk.below.push_back(backing);
        walk.seen.push_back(fs::canonical(backing, error));
        walk.current = backing;
        level = levelAt(backing, level->backingFormat);
        if (!level) return std::nullopt;
        if (!level->unreadable.empty()) throw qemuCannotOpen(image, kind, level->unreadable, userPath);
        refuseFilesElsewhere(backing, *level, userPath);
    }
    return QemuFiles{std::move(walk.below)};
}

// Started once every file that QEMU may open has passed, on a thread of its own where one can be had.
std::future<void> startAlongside(const std::function<void()>& alongside) {
    if (!alongside) return {};
    try {
        return std::async(std::launch::async, alongside);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, alongside);
    }
}

// A qcow2 whose chain its headers tell, every level passing, is read by one qemu-img for the whole
// chain, which then opens only files that passed, as `alongside` does meanwhile; its answer is
// walked again, and must name the same chain. Anything else, and any doubt, is read level by level,
// each level checked before qemu-img is given the next; `alongside` is then run after it.
std::optional<QemuFiles> wholeChainAtOnce(const fs::path& image, ImageKind kind,
                                          const std::string& userPath,
                                          const std::function<void()>& alongside) {
    if (kind != ImageKind::Qcow2) return std::nullopt;
    const LevelSource byHeaders = [&](const fs::path& file, const std::string& format) {
        return levelByHeader(file, format, userPath);
    };
    if (!walkChain(image, kind, userPath, byHeaders)) return std::nullopt;
    std::future<void> beside = startAlongside(alongside);
    const std::optional<std::vector<Level>> levels = chainOf(image, userPath);
    if (!levels) return std::nullopt;
    std::size_t next = 0;
    const LevelSource answered = [&](const fs::path& file, const std::string&) -> std::optional<Level> {
        if (next == levels->size() || (*levels)[next].file != fs::absolute(file).string())
            return std::nullopt;
        return (*levels)[next++];
    };
    std::optional<QemuFiles> files = walkChain(image, kind, userPath, answered);
    if (!files || next != levels->size()) return std::nullopt;
    if (beside.valid()) beside.get();
    return files;
}

}  // namespace

QemuFiles qemuFilesOf(const fs::path& image, ImageKind kind, const std::string& userPath,
                      const std::function<void()>& alongside) {
    if (std::optional<QemuFiles> files = wholeChainAtOnce(image, kind, userPath, alongside))
        return *std::move(files);
    const LevelSource eachLevel = [&](const fs::path& file, const std::string& format) {
        return std::optional<Level>(levelOf(file, format, userPath));
    };
    QemuFiles files = *walkChain(image, kind, userPath, eachLevel);
    if (alongside) alongside();
    return files;
}

}  // namespace platform::disk
