// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/startmenu/RegEdit.h"

#include "platform/base/AsciiCase.h"
#include "platform/base/Failure.h"
#include "platform/files/Folders.h"
#include "platform/startmenu/ShellLink.h"

#include <cstdio>
#include <filesystem>

namespace platform {

namespace {

// Answers a registry-reading control's numbered members without a real registry. The caller sets
// root, key path and value name, calls kRead, and then fetches kData. The names are checked when
// kRead is called, not when they are set, and data_ carries the result from there to
// getProperty().
constexpr int kCurrentUser = 1;
constexpr const char* kShellFolders =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char* kPrograms = "Programs";

std::string memberName(std::uint32_t member) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", member);
    return text;
}

[[noreturn]] void noSuchMember(std::uint32_t member) {
    throw Failure(FailureCode::PathFileAccess, memberName(member), "the control has no such member");
}

// Registry names ignore the case of ASCII letters.
bool sameName(const QString& name, const char* expected) {
    return equalsIgnoringAsciiCase(name.toStdString(), expected);
}

// Checks the kind instead of converting: a QVariant holding a number would otherwise turn into
// text unnoticed.
QString textOf(const QVariant& value, std::uint32_t member) {
    if (value.typeId() != QMetaType::QString)
        throw Failure(FailureCode::PathFileAccess, memberName(member), "a text is expected");
    return value.toString();
}

}  // namespace

void RegEdit::setProperty(std::uint32_t member, const QVariant& value) {
    switch (member) {
    case kRoot:
        if (value.typeId() != QMetaType::Int)
            throw Failure(FailureCode::PathFileAccess, memberName(member), "a 32-bit integer is expected");
        root_ = value.toInt();
        return;
    case kKeyPath: keyPath_ = textOf(value, member); return;
    case kValueName: valueName_ = textOf(value, member); return;
    // kData ends up here as well, as it can be read but not set.
    default: noSuchMember(member);
    }
}

QVariant RegEdit::getProperty(std::uint32_t member) const {
    switch (member) {
    case kRoot: return root_;
    case kKeyPath: return keyPath_;
    case kValueName: return valueName_;
    case kData:
        // Empty before the first kRead and after one that failed.
        if (!data_) throw Failure(FailureCode::FileNotFound, "Data", "no value has been read");
        return *data_;
    default: noSuchMember(member);
    }
}

void RegEdit::call(std::uint32_t member) {
    if (member != kRead) noSuchMember(member);
    // Cleared before the checks, so that a failed read can't leave the previous result to be taken
    // for its own.
    data_.reset();
    // A wrong root or key gives PathNotFound, a wrong value name below gives FileNotFound, so the
    // caller can tell them apart.
    if (root_ != kCurrentUser || !sameName(keyPath_, kShellFolders))
        throw Failure(FailureCode::PathNotFound, keyPath_.toStdString(), "no such registry key");
    if (!sameName(valueName_, kPrograms))
        throw Failure(FailureCode::FileNotFound, valueName_.toStdString(), "no such registry value");
    // Windows keeps its shell folders in existence, and the installer relies on that. A folder
    // that cannot be made fails the step that writes into it, with its own report.
    const std::filesystem::path programs = programsFolder();
    try {
        files::makeFolders(programs);
    } catch (const Failure&) {
    }
    data_ = QString::fromStdString(programs.string());
}

}  // namespace platform
