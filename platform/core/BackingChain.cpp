// SPDX-License-Identifier: GPL-3.0-or-later
#include "BackingChain.h"

#include "ChildProgram.h"
#include "Failure.h"

#include <nlohmann/json.hpp>

#include <cctype>

namespace fs = std::filesystem;

namespace platform::disk {

namespace {

constexpr std::size_t kDeepestChain = 16;  // deeper is no disk of a PC

struct Level {
    std::string format;   // as qemu-img finds it, or as it was named
    std::string backing;  // as QEMU resolves it against the image's folder; empty for none
    std::string backingFormat;
    std::string unreadable;  // qemu-img's reason when it cannot read the image
};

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
    level.format = info.value("format", std::string());
    // Without the full name (QEMU could not resolve one), the name as the image has it.
    level.backing = info.value("full-backing-filename", std::string());
    if (level.backing.empty()) level.backing = info.value("backing-filename", std::string());
    level.backingFormat = info.value("backing-filename-format", std::string());
    return level;
}

}  // namespace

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
    }
    if (!level.unreadable.empty()) chain.unreadable = level.unreadable;
    return chain;
}

}  // namespace platform::disk
