// SPDX-License-Identifier: GPL-3.0-or-later
#include "BackingChain.h"

#include "ChildProgram.h"
#include "Failure.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace fs = std::filesystem;

namespace platform::disk {

namespace {

constexpr std::size_t kDeepestChain = 16;  // deeper is no disk of a PC

struct Level {
    std::string format;   // as qemu-img finds it, or as it was named
    std::string backing;  // as QEMU resolves it against the image's folder; empty for none
    std::string backingFormat;
    std::vector<fs::path> diskFiles;  // beside the image itself: a VMDK's extents, a data file
    std::string unreadable;           // qemu-img's reason when it cannot read the image
};

std::string textAt(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The files that hold the disk, as QEMU opened them: every extent of a VMDK, a data file.
std::vector<fs::path> diskFilesOf(const nlohmann::json& info) {
    std::vector<fs::path> files;
    const auto specific = info.find("format-specific");
    if (specific == info.end() || !specific->is_object()) return files;
    const auto data = specific->find("data");
    if (data == specific->end() || !data->is_object()) return files;
    if (const auto extents = data->find("extents"); extents != data->end() && extents->is_array())
        for (const nlohmann::json& extent : *extents)
            if (extent.is_object()) files.emplace_back(textAt(extent, "filename"));
    if (const std::string dataFile = textAt(*data, "data-file"); !dataFile.empty())
        files.emplace_back(dataFile);
    return files;
}

// What qemu-img says of one image, without opening its backing file. -U reads it while a
// machine runs from it: the header is all that is read.
Level levelOf(const fs::path& image, const std::string& format, const std::string& userPath) {
    ChildRequest request;
    request.arguments = {"qemu-img", "info", "-U", "--output=json"};
    if (!format.empty()) request.arguments.insert(request.arguments.end(), {"-f", format});
    request.arguments.push_back(fs::absolute(image).string());
    request.environment = {"LC_ALL=C.UTF-8"};
    ChildResult result;
    try {
        result = runChild(request);
    } catch (const Failure& failure) {
        if (failure.code() != FailureCode::FileNotFound) throw;
        throw Failure(FailureCode::FileNotFound, "qemu-img",
                      "not installed: install the package qemu-utils, then try again");
    }
    if (result.timedOut) throw Failure(FailureCode::DeviceIo, userPath, timeLimitText(request));
    const nlohmann::json info = nlohmann::json::parse(result.output, nullptr, false);
    Level level;
    if (!result.succeeded() || !info.is_object()) {
        level.unreadable = result.errors;
        while (!level.unreadable.empty() &&
               std::isspace(static_cast<unsigned char>(level.unreadable.back())))
            level.unreadable.pop_back();
        if (level.unreadable.empty()) level.unreadable = "qemu-img cannot read it";
        return level;
    }
    level.format = textAt(info, "format");
    // Without the full name (QEMU could not resolve one), the name as the image has it.
    level.backing = textAt(info, "full-backing-filename");
    if (level.backing.empty()) level.backing = textAt(info, "backing-filename");
    level.backingFormat = textAt(info, "backing-filename-format");
    level.diskFiles = diskFilesOf(info);
    return level;
}

// A file beside the image: in its folder, reached by no "..", no link out of the folder, and a
// regular file (not a device, FIFO or folder).
bool isBeside(const fs::path& image, const fs::path& file) {
    if (!file.is_absolute() || std::find(file.begin(), file.end(), "..") != file.end()) return false;
    std::error_code error;
    const fs::path real = fs::canonical(file, error);
    if (error) return false;
    const fs::path folder = fs::canonical(fs::absolute(image).parent_path(), error);
    return !error && real.parent_path() == folder && fs::is_regular_file(real, error);
}

}  // namespace

void refuseDiskFileElsewhere(const fs::path& image, const fs::path& file, const std::string& userPath) {
    if (isBeside(image, file)) return;
    throw Failure(FailureCode::PathFileAccess, userPath,
                  "the disk image " + image.string() + " keeps part of its disk in " + file.string() +
                      ", which is not a file beside it: Vantrel opens no other file for an image");
}

std::string probedFormatOf(const fs::path& image, const std::string& userPath) {
    const Level level = levelOf(image, "", userPath);
    if (!level.unreadable.empty()) throw Failure(FailureCode::DeviceIo, userPath, level.unreadable);
    return level.format;
}

BackingChain backingChainOf(const fs::path& image, const std::string& format,
                            const std::string& userPath) {
    BackingChain chain;
    fs::path current = image;
    Level level = levelOf(image, format, userPath);
    for (const fs::path& file : level.diskFiles) refuseDiskFileElsewhere(image, file, userPath);
    while (level.unreadable.empty() && !level.backing.empty()) {
        if (chain.files.size() == kDeepestChain)
            throw Failure(FailureCode::DeviceIo, userPath,
                          "the disk image " + image.string() + " has more than " +
                              std::to_string(kDeepestChain) + " backing files");
        const fs::path backing(level.backing);
        if (!backing.is_absolute())
            throw Failure(FailureCode::DeviceIo, userPath,
                          "the disk image " + current.string() + " names " + level.backing +
                              " as its backing file, which is not a file on this machine");
        std::error_code error;
        if (!fs::is_regular_file(backing, error)) {
            chain.missing = backing;
            return chain;
        }
        chain.files.push_back(backing);
        current = backing;
        level = levelOf(backing, level.backingFormat, userPath);
        for (const fs::path& file : level.diskFiles) refuseDiskFileElsewhere(backing, file, userPath);
    }
    if (!level.unreadable.empty()) chain.unreadable = level.unreadable;
    return chain;
}

}  // namespace platform::disk
