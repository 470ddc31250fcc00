// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/mklogo/FileArguments.h"

#include "platform/files/AtomicFile.h"
#include "platform/base/Failure.h"
#include "platform/files/Files.h"

#include <algorithm>
#include <filesystem>

namespace mklogo {

namespace {

namespace fs = std::filesystem;

// As the layer takes it: a host name made absolute, so that it is taken as it stands.
std::string layerPathOf(const QString& argument) {
    const std::string name = argument.toStdString();
    // fs::absolute() would take "c:\logo.sys" for a relative host name and put the current folder
    // before it, so a DOS path is left alone.
    return isDosPath(argument) ? name : fs::absolute(name).string();
}

// The last name of a path: after "/", and on a drive after "\" too.
QString fileNameOf(const QString& path) {
    qsizetype slash = path.lastIndexOf(u'/');
    // The 1 is the index of the colon: "c:logo.bmp" has no slash, both searches give -1, and
    // mid(2) yields "logo.bmp". A host name without a slash keeps -1, so mid(0) returns it whole.
    if (isDosPath(path)) slash = std::max({slash, path.lastIndexOf(u'\\'), qsizetype(1)});
    return path.mid(slash + 1);
}

}  // namespace

// A host file called "a:b" also matches; written as "./a:b" it is taken as a host path.
bool isDosPath(const QString& argument) {
    if (argument.size() < 2 || argument[1] != u':') return false;
    const char16_t drive = argument[0].toLower().unicode();
    return drive >= u'a' && drive <= u'z';
}

vantrel::logo::LogoSource readPicture(const QString& argument,
                                      const vantrel::logo::ConversionOptions& options) {
    using vantrel::logo::LogoSource;
    if (isDosPath(argument)) return LogoSource::read(argument, nullptr, options);
    return LogoSource::readHostFile(argument.toStdString(), nullptr, options);
}

void willWrite(const QString& argument) {
    // Host paths and "-" need no announcement and are passed over.
    if (isDosPath(argument)) platform::files::willWrite(argument.toStdString());
}

void writeFile(const QString& argument, std::span<const std::uint8_t> bytes) {
    using platform::files::AtomicFile;
    const std::string name = argument.toStdString();
    AtomicFile target = isDosPath(argument) ? AtomicFile(name) : AtomicFile::atHostPath(name);
    target.write(bytes);
    target.commit();
}

bool sameFile(const QString& first, const QString& second) {
    try {
        return platform::files::sameFile(layerPathOf(first), layerPathOf(second));
    } catch (const platform::Failure&) {
        return false;  // what cannot be found is not the other
    }
}

QString outputIn(const QString& folder, const QString& input) {
    QString name = fileNameOf(input);
    // Only the last extension goes: "a.tar.gz" becomes "a.tar.sys". A dot in front is no
    // extension, so ".sky" becomes ".sky.sys".
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot > 0) name.truncate(dot);
    // "c:\pics\" gets no second separator, while the host folder "pics\" still gets a "/".
    const bool separated = folder.endsWith(u'/') || (isDosPath(folder) && folder.endsWith(u'\\'));
    const QChar separator = isDosPath(folder) ? u'\\' : u'/';
    return separated ? folder + name + QStringLiteral(".sys")
                     : folder + separator + name + QStringLiteral(".sys");
}

}  // namespace mklogo
