// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ProgramFixture.h"
#include "platform/startmenu/ExpandCommand.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// An expand command that answers at once: it gives the preset answer (writing nothing) for the
// compressed names that it has one for, and otherwise writes a small file into an existing folder.
class FakeExpand final : public platform::ExpandCommand {
public:
    struct Call {
        std::filesystem::path compressed;
        std::filesystem::path destination;
    };

    platform::ExpandResult expand(const std::filesystem::path& compressed,
                                  const std::filesystem::path& destination) override;

    std::map<std::string, platform::ExpandResult> answers;  // by compressed file name
    std::vector<Call> calls;
};

// desktop-file-validate finds nothing to say about the file.
void expectValidDesktopFile(const std::filesystem::path& path);
// GLib's gio loads the desktop entry and starts what it runs.
void expectGioLaunches(const std::filesystem::path& path);

// A desktop entry's value with its general escapes (\s \n \t \r \\) undone.
std::string unescapedValue(const std::string& value);
// Exec of a desktop entry as a launcher reads it: the general escapes, then the quoting.
std::vector<std::string> execArguments(const std::string& execValue);
// The value of `key` in a desktop entry file, escapes untouched.
std::string entryValue(const std::string& entry, const std::string& key);

// A new user in a folder of his own, on the installer's windows, with the working folder on a
// medium folder that is empty until a test fills it.
class InstallerFixture : public ProgramFixture {
protected:
    InstallerFixture();
    ~InstallerFixture() override;

    std::filesystem::path medium() const { return home() / "medium"; }
    std::filesystem::path applications() const { return home() / "data/applications"; }
    // Compresses each of the installation's eight files, with contents of its own, onto the
    // medium with Debian's mscompress; returns the contents by installed name.
    std::map<std::string, std::string> writeMedium();

    // From the start to the destination window, with the text typed into Location.
    void startAndChoose(const QString& destination);
    // Next >> and the installation's tick.
    void installTo(const QString& destination);
    QString completionText() const;

    FakeExpand fakeExpand;

private:
    QString previousFolder_;
};
