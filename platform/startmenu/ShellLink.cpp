// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/startmenu/ShellLink.h"

#include "platform/base/AsciiCase.h"
#include "platform/base/XdgFolders.h"
#include "platform/files/DosPath.h"
#include "platform/base/Failure.h"
#include "platform/files/Files.h"
#include "platform/files/Folders.h"
#include "platform/drives/LayerPrograms.h"
#include "platform/base/LineEscapes.h"

#include <algorithm>
#include <cerrno>
#include <span>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

namespace {

// The layer's own menu files carry this prefix, as xdg-desktop-menu asks for a vendor's.
constexpr std::string_view kMenuPrefix = "startmenu-";

void checkFileName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        throw Failure(FailureCode::BadFileName, name);
}

fs::path groupFolder(const std::string& group) {
    checkFileName(group);
    const fs::path programs = programsFolder();
    files::makeFolders(programs);
    const std::string existing = files::entryIgnoringCase(programs, group, files::EntryKind::Folder);
    if (!existing.empty()) return programs / existing;
    fs::path folder = programs / group;
    if (::mkdir(folder.c_str(), 0777) != 0) throw Failure::fromErrno(errno, folder.string());
    return folder;
}

// The general escapes of a desktop entry's values.
std::string escapedValue(std::string_view text) {
    std::string escaped;
    appendLineEscaped(escaped, text);
    if (!escaped.empty() && escaped.front() == ' ') escaped.replace(0, 1, "\\s");
    return escaped;
}

// Every argument of Exec is quoted, so that no character of a path is read as syntax: inside the
// quotes ", `, $ and \ take a backslash, and % is doubled so that it is no field code.
std::string quotedArgument(std::string_view argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + '"';
}

std::string execValue(const std::vector<std::string>& command) {
    std::string line;
    for (const std::string& argument : command) {
        if (!line.empty()) line += ' ';
        line += quotedArgument(argument);
    }
    return escapedValue(line);
}

// A shortcut's arguments as Windows takes them: blanks separate, double quotes group.
std::vector<std::string> commandLineWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

bool hasExtension(const fs::path& path, std::string_view extension) {
    return equalsIgnoringAsciiCase(path.extension().string(), extension);
}

// The medium may go away after the installation; the viewer is kept for the user.
std::string helpViewer() { return installLayerProgram("winhelp").string(); }

// What opening the target runs: a program itself, a document as "start" opens it.
std::vector<std::string> commandFor(const fs::path& target, const std::string& arguments) {
    std::vector<std::string> command;
    if (hasExtension(target, ".exe"))
        command = {target.string()};
    else if (hasExtension(target, ".hlp"))
        command = {helpViewer(), target.string()};
    else
        command = {"xdg-open", target.string()};
    for (std::string& word : commandLineWords(arguments)) command.push_back(std::move(word));
    // GLib looks for the program of Exec before it turns "%%" into "%", and drops an entry whose
    // program it cannot find; setsid runs the program with its path as it stands. (env would take
    // a path with "=" for a variable.)
    if (command.front().find('%') != std::string::npos) command.insert(command.begin(), "setsid");
    return command;
}

void writeWhole(const fs::path& path, const std::string& text) {
    auto file = files::AtomicFile::atHostPath(path);
    file.write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    file.commit();
}

std::string escapedXml(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string desktopEntry(const std::string& title, const fs::path& target, const std::string& arguments,
                         const std::string& icon) {
    std::string entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=" +
        escapedValue(title) +
        "\n"
        "Exec=" +
        execValue(commandFor(target, arguments)) +
        "\n"
        "Path=" +
        escapedValue(target.parent_path().string()) + "\n";
    if (!icon.empty()) entry += "Icon=" + escapedValue(icon) + "\n";
    return entry + "Terminal=false\n";
}

std::string directoryEntry(const std::string& group) {
    return "[Desktop Entry]\n"
           "Type=Directory\n"
           "Name=" +
           escapedValue(group) + "\n";
}

// The desktop file IDs of the group's entries: their path below the Programs folder, with "-"
// for "/".
std::vector<std::string> entryIds(const fs::path& folder) {
    std::vector<std::string> ids;
    const std::string group = folder.filename().string();
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::error_code ignored;
        if (entry.path().extension() == ".desktop" && entry.is_regular_file(ignored))
            ids.push_back(group + "-" + entry.path().filename().string());
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::string mergedMenu(const std::string& menuName, const std::vector<std::string>& ids) {
    std::string menu =
        "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
        "    \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
        "<Menu>\n"
        "    <Name>Applications</Name>\n"
        "    <Menu>\n"
        "        <Name>" +
        escapedXml(menuName) +
        "</Name>\n"
        "        <Directory>" +
        escapedXml(menuName) +
        ".directory</Directory>\n"
        "        <Include>\n";
    for (const std::string& id : ids) menu += "            <Filename>" + escapedXml(id) + "</Filename>\n";
    menu +=
        "        </Include>\n"
        "    </Menu>\n"
        "</Menu>\n";
    return menu;
}

// The group's submenu lists every entry that its folder holds now.
void writeMenu(const fs::path& folder) {
    const std::string group = folder.filename().string();
    const std::string menuName = std::string(kMenuPrefix) + group;
    const fs::path directories = dataHome() / "desktop-directories";
    files::makeFolders(directories);
    writeWhole(directories / (menuName + ".directory"), directoryEntry(group));
    const fs::path merged = configHome() / "menus" / "applications-merged";
    files::makeFolders(merged);
    std::vector<std::string> ids;
    try {
        ids = entryIds(folder);
    } catch (const fs::filesystem_error& error) {
        throw Failure::fromErrno(error.code().value(), folder.string());
    }
    writeWhole(merged / (menuName + ".menu"), mergedMenu(menuName, ids));
}

}  // namespace

fs::path programsFolder() { return dataHome() / "applications"; }

void fCreateShellLink(const QString& group, const QString& title, const QString& target,
                      const QString& arguments, const QString& icon) {
    const std::string name = title.toStdString();
    checkFileName(name);
    const fs::path hostTarget = resolveDosPath(target.toStdString());
    const fs::path folder = groupFolder(group.toStdString());
    writeWhole(folder / (name + ".desktop"),
               desktopEntry(name, hostTarget, arguments.toStdString(), icon.toStdString()));
    writeMenu(folder);
}

std::optional<fs::path> findGroupFolder(const QString& group) {
    const fs::path programs = programsFolder();
    const std::string existing =
        files::entryIgnoringCase(programs, group.toStdString(), files::EntryKind::Folder);
    if (existing.empty()) return std::nullopt;
    return programs / existing;
}

}  // namespace platform
