// SPDX-License-Identifier: GPL-3.0-or-later
#include "Sandbox.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <linux/fs.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives a test a temporary folder tree, points the process's environment and current folder into
// it, and undoes both at the end. The sandbox saves each variable before changing it, with an
// empty optional for one that was unset, so that the destructor can unset it again. File helpers
// write, read and list what tests put there. Environment, current folder and umask belong to the
// whole process, so sandboxes and umask scopes must end in the reverse order of their creation.
std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// A read-only folder left by a test would stop remove_all for a normal user.
void makeRemovable(const fs::path& root) {
    std::error_code ignored;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
    // A folder is opened on the increment after its visit, so its permissions are widened in time.
    // Links are skipped because changing permissions follows them, possibly out of the sandbox.
    for (fs::recursive_directory_iterator it(root, ignored), end; it != end; it.increment(ignored))
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
}

}  // namespace

void setVariable(const char* name, const char* value) {
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

Sandbox::Sandbox() {
    // Read before TMPDIR is changed below, so the sandbox lies in the caller's temporary folder.
    // mkdtemp replaces the X's in place.
    std::string pattern = (fs::temp_directory_path() / "vantrel-core-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a sandbox folder");
    root_ = pattern;
    // These paths derive from root_, which must be set by now; create_directories also makes
    // missing parents.
    for (const fs::path& folder : {data(), temp(), work(), runtime()}) fs::create_directories(folder);
    fs::permissions(runtime(), fs::perms::owner_all);
    const std::pair<const char*, fs::path> variables[] = {{"XDG_DATA_HOME", data()},
                                                          {"XDG_CONFIG_HOME", config()},
                                                          {"TMPDIR", temp()},
                                                          {"HOME", home()},
                                                          {"XDG_RUNTIME_DIR", runtime()}};
    for (const auto& [name, value] : variables) {
        saved_.push_back({name, variable(name)});
        setVariable(name, value.c_str());
    }
    previousFolder_ = fs::current_path();
    fs::current_path(work());
}

Sandbox::~Sandbox() {
    // Done before the removal, which would otherwise leave the process in a deleted folder.
    fs::current_path(previousFolder_);
    for (const SavedVariable& saved : saved_)
        setVariable(saved.name.c_str(), saved.value ? saved.value->c_str() : nullptr);
    makeRemovable(root_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

// umask returns the old mask as it sets the new one, so one call does both.
ScopedUmask::ScopedUmask(unsigned mask) : previous_(::umask(mode_t(mask))) {}
ScopedUmask::~ScopedUmask() { ::umask(mode_t(previous_)); }

void writeFile(const fs::path& file, std::string_view content) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Closing flushes the buffer, so a disk that fills up only then still fails the check below.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

void writeFile(const fs::path& file, const Bytes& content) {
    writeFile(file, std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

void writeFiles(const fs::path& folder, std::initializer_list<FileContent> files) {
    for (const FileContent& file : files) writeFile(folder / file.path, file.content);
}

// A file that cannot be opened reads as empty, just like an empty one.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes readBytes(const fs::path& file) {
    const std::string content = readFile(file);
    return {content.begin(), content.end()};
}

unsigned modeOf(const fs::path& file) {
    // stat follows links, so a link gives its target's mode. 0 stands for a failed stat as well as
    // for a file without any bits.
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The directory iterator promises no order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

bool runningAsRoot() { return ::geteuid() == 0; }

// Must end before the sandbox around it: even root cannot remove an immutable folder's entries,
// and makeRemovable changes only permission bits.
ClosedFolder::ClosedFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
    if (runningAsRoot()) {
        closed_ = setImmutable(true);
    } else {
        std::filesystem::permissions(folder_, std::filesystem::perms(0555));
        closed_ = true;
    }
}

ClosedFolder::~ClosedFolder() {
    if (runningAsRoot())
        setImmutable(false);
    else
        std::filesystem::permissions(folder_, std::filesystem::perms(0755));
}

bool ClosedFolder::setImmutable(bool on) const {
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    // The current flags are read first so that only the immutable bit changes. If reading fails,
    // done stops the write below, which would otherwise start from 0.
    bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0) ::close(fd);
    return done;
}
