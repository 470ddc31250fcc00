// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(std::string_view text) { return {text.begin(), text.end()}; }
inline std::string textOf(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// A folder of its own for each test, with XDG_DATA_HOME, XDG_CONFIG_HOME, TMPDIR, HOME and
// XDG_RUNTIME_DIR
// pointing into it and the current folder inside it; everything is put back afterwards.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path data() const { return root_ / "data"; }      // XDG_DATA_HOME
    std::filesystem::path config() const { return root_ / "config"; }  // XDG_CONFIG_HOME, not made
    std::filesystem::path temp() const { return root_ / "tmp"; }       // TMPDIR
    std::filesystem::path home() const { return root_ / "home"; }      // HOME, not made
    std::filesystem::path runtime() const { return root_ / "run"; }    // XDG_RUNTIME_DIR, the user's only
    std::filesystem::path work() const { return root_ / "work"; }      // the current folder
    std::filesystem::path driveC() const { return data() / "vantrel" / "drive_c"; }

private:
    struct SavedVariable {
        std::string name;
        std::optional<std::string> value;
    };
    std::filesystem::path root_;
    std::filesystem::path previousFolder_;
    std::vector<SavedVariable> saved_;
};

// Sets the umask for one scope, so that expected permissions do not depend on the caller's.
class ScopedUmask {
public:
    explicit ScopedUmask(unsigned mask);
    ~ScopedUmask();
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    unsigned previous_;
};

class SandboxTest : public testing::Test {
protected:
    Sandbox sandbox;
};

void setVariable(const char* name, const char* value);  // nullptr unsets
// Whole files, byte for byte; the folder is made when missing, and a write that fails throws.
void writeFile(const std::filesystem::path& file, std::string_view content);
void writeFile(const std::filesystem::path& file, const Bytes& content);
// Files below a folder, each named by its path relative to the folder ("Windows/LOGOW.SYS").
struct FileContent {
    std::string_view path;
    std::string_view content;
};
void writeFiles(const std::filesystem::path& folder, std::initializer_list<FileContent> files);
std::string readFile(const std::filesystem::path& file);
Bytes readBytes(const std::filesystem::path& file);
unsigned modeOf(const std::filesystem::path& file);                     // permission bits
std::vector<std::string> namesIn(const std::filesystem::path& folder);  // sorted
// Permission bits do not stop root, so tests that rely on them skip themselves then.
bool runningAsRoot();

// A folder that takes no new file while the object lives: for root, whom permission bits do not
// stop, through the immutable flag, which some file systems lack (closed() is false there).
class ClosedFolder {
public:
    explicit ClosedFolder(std::filesystem::path folder);
    ~ClosedFolder();
    ClosedFolder(const ClosedFolder&) = delete;
    ClosedFolder& operator=(const ClosedFolder&) = delete;
    bool closed() const { return closed_; }

private:
    bool setImmutable(bool on) const;
    std::filesystem::path folder_;
    bool closed_ = false;
};
