// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/settings/SettingsStore.h"

#include "platform/base/Posix.h"
#include "platform/base/AsciiCase.h"
#include "platform/base/XdgFolders.h"
#include "platform/base/Failure.h"
#include "platform/files/Files.h"
#include "platform/files/Folders.h"
#include "platform/base/LineEscapes.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Turns settings text into entries and back, and keeps the entries in one file. A read loads and
// parses the whole file each time and takes no lock, since a write puts a new file in place of the
// old one. A write makes the folder, takes the lock, loads the entries again, merges its values
// and commits the new text, in that order. A line that doesn't parse stops either operation with a
// failure that names the file. Comment lines are dropped in parsing, so a rewrite leaves just this
// heading.
constexpr std::string_view fileHeading =
    "# Vantrel settings: application, section, key and value, separated by tabs\n";

std::optional<char> unescaped(char code) {
    switch (code) {
    case 't': return '\t';
    case 'n': return '\n';
    case 'r': return '\r';
    case '\\': return '\\';
    case '#': return '#';
    default: return std::nullopt;
    }
}

// Splits and unescapes in one pass, so an escaped tab is already text when it joins a field and
// never counts as a separator.
SettingsEntry parseEntry(std::string_view line, int lineNumber) {
    std::string fields[4];
    std::size_t field = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\t') {
            // A fourth tab brings field to 4 and throws here, before fields[4] could be indexed.
            if (++field == std::size(fields)) throw SettingsDamaged(lineNumber);
            continue;
        }
        if (c == '\\') {
            // Steps on to the code after the backslash. A backslash that ends the line has none,
            // and counts as damage just like an unknown code.
            const std::optional<char> plain = ++i < line.size() ? unescaped(line[i]) : std::nullopt;
            if (!plain) throw SettingsDamaged(lineNumber);
            c = *plain;
        }
        fields[field] += c;
    }
    // Exactly three tabs are required, but a field may be empty: a line that ends in its third tab
    // holds the empty text as its value.
    if (field != std::size(fields) - 1) throw SettingsDamaged(lineNumber);
    return {std::move(fields[0]), std::move(fields[1]), std::move(fields[2]), std::move(fields[3])};
}

// The file's text; nothing when there is no file (or no folder for it).
std::optional<std::string> readText(const fs::path& file) {
    try {
        files::RawFile raw(file, files::RawFile::Mode::Read);
        std::string text(raw.size(), '\0');
        // Cut to what was really read, so that a shorter read leaves no zero bytes at the end for
        // the parser.
        text.resize(
            raw.readSomeAt(0, std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size())));
        return text;
    } catch (const Failure& failure) {
        // Only absence counts as an empty store. If other failures did too, write() would replace
        // a file it couldn't read with one holding just the new values.
        if (failure.code() != FailureCode::FileNotFound && failure.code() != FailureCode::PathNotFound)
            throw;
        return std::nullopt;
    }
}

std::vector<SettingsEntry> loadEntries(const fs::path& file) {
    const std::optional<std::string> text = readText(file);
    if (!text) return {};
    try {
        return parseSettings(*text);
    } catch (const SettingsDamaged& damage) {
        throw DamagedSettingsFile(file, damage.line());
    }
}

bool names(const SettingsEntry& entry, std::string_view application, std::string_view section,
           std::string_view key) {
    return equalsIgnoringAsciiCase(entry.application, application) &&
           equalsIgnoringAsciiCase(entry.section, section) && equalsIgnoringAsciiCase(entry.key, key);
}

// Held on a file of its own: the store itself is replaced by rename, which would leave a lock
// on it behind on the old file. Its failures name the store, the file that the user knows of.
class ExclusiveLock {
public:
    // O_CLOEXEC keeps the descriptor out of programs started meanwhile; an inherited copy would
    // hold the lock for as long as they ran.
    ExclusiveLock(const fs::path& lockFile, const fs::path& store)
        : fd_(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (!fd_.valid()) throw Failure::fromErrno(errno, store.string());
        // Waits until the present holder lets go; a signal may interrupt that wait, which is no
        // failure.
        if (retryInterrupted([&] { return ::flock(fd_.get(), LOCK_EX); }) != 0)
            throw Failure::fromErrno(errno, store.string());
    }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

private:
    FileDescriptor fd_;
};

}  // namespace

DamagedSettingsFile::DamagedSettingsFile(const fs::path& file, int line)
    : Failure(FailureCode::PathFileAccess, file.string(),
              "the settings file is damaged at line " + std::to_string(line)) {}

SettingsDamaged::SettingsDamaged(int line)
    : std::runtime_error("settings line " + std::to_string(line) + " is damaged"), line_(line) {}

std::vector<SettingsEntry> parseSettings(std::string_view text) {
    std::vector<SettingsEntry> entries;
    int lineNumber = 0;
    for (std::size_t start = 0; start < text.size();) {
        // A last line without a newline ends at the text's end. For "a\nb" the ends are 1 and 3,
        // and start then becomes 4, which stops the loop.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank and comment lines are skipped, so that the number in a damage
        // report matches the line in the file.
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;
        entries.push_back(parseEntry(line, lineNumber));
    }
    return entries;
}

std::string formatSettings(const std::vector<SettingsEntry>& entries) {
    std::string text(fileHeading);
    for (const SettingsEntry& entry : entries) {
        // Only the application can begin a line, so the other fields need no such care. "#x" is
        // written as "\#x", which unescaped() turns back.
        if (!entry.application.empty() && entry.application.front() == '#') text += '\\';
        for (const std::string* field : {&entry.application, &entry.section, &entry.key}) {
            appendLineEscaped(text, *field);
            text += '\t';
        }
        appendLineEscaped(text, entry.value);
        text += '\n';
    }
    return text;
}

// Made absolute once, so that a later change of the working directory doesn't move the store.
SettingsStore::SettingsStore(const fs::path& file) : file_(fs::absolute(file)) {}

SettingsStore SettingsStore::forUser() { return SettingsStore(configHome() / "vantrel" / "settings"); }

std::string SettingsSection::read(std::string_view key, std::string_view fallback) const {
    for (const SettingsValue& stored : values_)
        if (equalsIgnoringAsciiCase(stored.key, key)) return stored.value;
    return std::string(fallback);
}

// The first match wins if the file repeats a name, and write() updates that same entry. A stored
// empty value is returned as it is, not replaced by the fallback.
std::string SettingsStore::read(std::string_view application, std::string_view section,
                                std::string_view key, std::string_view fallback) const {
    for (const SettingsEntry& entry : loadEntries(file_))
        if (names(entry, application, section, key)) return entry.value;
    return std::string(fallback);
}

// Keeps the file's order and any repeated keys, so that SettingsSection::read() finds the same
// entry as read() here.
SettingsSection SettingsStore::readSection(std::string_view application, std::string_view section) const {
    std::vector<SettingsValue> values;
    for (SettingsEntry& entry : loadEntries(file_))
        if (equalsIgnoringAsciiCase(entry.application, application) &&
            equalsIgnoringAsciiCase(entry.section, section))
            values.push_back({std::move(entry.key), std::move(entry.value)});
    return SettingsSection(std::move(values));
}

void SettingsStore::write(std::string_view application, std::string_view section, std::string_view key,
                          std::string_view value) {
    write(application, section, {{std::string(key), std::string(value)}});
}

// Re-reads the file under the lock, so that a key another copy wrote meanwhile is kept.
void SettingsStore::write(std::string_view application, std::string_view section,
                          const std::vector<SettingsValue>& values) {
    // The folders are private to the user, as XDG asks for folders it creates.
    files::makeFolders(file_.parent_path(), 0700);
    // The lock file lies beside the store, so the folder must exist first. The lock is taken
    // before the load and held past the commit; otherwise another copy could write in between and
    // lose its keys.
    const ExclusiveLock lock(fs::path(file_).concat(".lock"), file_);
    std::vector<SettingsEntry> entries = loadEntries(file_);
    for (const SettingsValue& written : values) {
        // Entries added by earlier rounds are searched too, so a key given twice in values is
        // stored once, with its last value. A match changes the value alone: writing "WIDTH" over
        // "Width" keeps the name "Width".
        auto stored = std::find_if(entries.begin(), entries.end(), [&](const SettingsEntry& entry) {
            return names(entry, application, section, written.key);
        });
        if (stored != entries.end())
            stored->value = written.value;
        else
            entries.push_back(
                {std::string(application), std::string(section), written.key, written.value});
    }

    const std::string text = formatSettings(entries);
    auto replacement = files::AtomicFile::atHostPath(file_);
    replacement.write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    replacement.commit();
}

}  // namespace platform
