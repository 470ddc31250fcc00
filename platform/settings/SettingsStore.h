// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/base/Failure.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The per-user settings store: text values named application / section / key. Names compare
// without regard to (ASCII) case and keep the case they were first stored with; the empty text
// is a value distinct from an absent key. Kept in one text file that is rewritten atomically
// under an exclusive lock, so two running copies never lose each other's keys.
namespace platform {

struct SettingsEntry {
    std::string application;
    std::string section;
    std::string key;
    std::string value;
    bool operator==(const SettingsEntry&) const = default;
};

// The file format: one entry a line, the four fields separated by tabs; tab, newline, carriage
// return and backslash are escaped as \t \n \r \\. Lines starting with '#' are comments, so an
// entry whose application name starts with '#' is written with \# at the start of its line.
std::vector<SettingsEntry> parseSettings(std::string_view text);  // throws SettingsDamaged
std::string formatSettings(const std::vector<SettingsEntry>& entries);

class SettingsDamaged : public std::runtime_error {
public:
    explicit SettingsDamaged(int line);
    int line() const noexcept { return line_; }

private:
    int line_;
};

// The store's file holds a line that is no entry: the store would lose it if it wrote the file,
// so a program cannot go on from its defaults as it does when the file cannot be read at all.
class DamagedSettingsFile : public Failure {
public:
    DamagedSettingsFile(const std::filesystem::path& file, int line);
};

// One key of a section and its value.
struct SettingsValue {
    std::string key;
    std::string value;
};

// The keys of one section as the file held them when it was read.
class SettingsSection {
public:
    explicit SettingsSection(std::vector<SettingsValue> values) : values_(std::move(values)) {}
    std::string read(std::string_view key, std::string_view fallback) const;

private:
    std::vector<SettingsValue> values_;
};

class SettingsStore {
public:
    explicit SettingsStore(const std::filesystem::path& file);
    // $XDG_CONFIG_HOME/vantrel/settings
    static SettingsStore forUser();

    // Never creates anything. An unreadable or damaged file is a Failure naming the file.
    std::string read(std::string_view application, std::string_view section, std::string_view key,
                     std::string_view fallback) const;
    void write(std::string_view application, std::string_view section, std::string_view key,
               std::string_view value);
    // A window's settings in one pass: one reading of the file, or one rewrite of it.
    SettingsSection readSection(std::string_view application, std::string_view section) const;
    void write(std::string_view application, std::string_view section,
               const std::vector<SettingsValue>& values);

    const std::filesystem::path& file() const noexcept { return file_; }

private:
    std::filesystem::path file_;
};

}  // namespace platform
