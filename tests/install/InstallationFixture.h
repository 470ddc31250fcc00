// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InstallerFixture.h"

#include "install/Form2.h"
#include "install/message.h"
#include "platform/drives/LayerPrograms.h"
#include "platform/forms/Forms.h"

#include <filesystem>
#include <string>
#include <vector>

// Shared ground for tests that run the installation window to its end: the expected wordings, and
// short ways to the files, shortcuts and report of the last run. The accessors read live windows
// and dereference them unchecked, so they hold only between the run and endInstaller.
inline const std::string kProgramShortcutMissing =
    "Shortcut \"Vantrel 32\": vantrel.exe was not installed.";

inline const char* const kCompleted =
    "Setup was completed sucessfully.  To run the program click its icon in the start menu.";

// The installation window's run with a fake expand, or the real one on the medium, and what it
// leaves: the installed files, the shortcuts and the completion window.
class InstallationFixture : public InstallerFixture {
protected:
    std::filesystem::path installed(const std::string& name) const { return driveC() / "Vantrel" / name; }
    std::string entry(const std::string& title) const {
        return readFile(applications() / "Vantrel" / (title + ".desktop"));
    }
    std::vector<std::string> execOf(const std::string& title) const {
        return execArguments(entryValue(entry(title), "Exec"));
    }
    // Refers into the installation window, so the reference must not outlive endInstaller.
    const install::InstallationReport& report() const {
        return platform::forms().find<install::Form2>()->report();
    }
    // Asks whether the button would show if its window did, so the answer does not depend on the
    // window being mapped yet.
    bool runNowOffered() const {
        return platform::forms().find<install::message>()->Command2->isVisibleTo(
            platform::forms().find<install::message>());
    }
    void useRealExpand() { platform::installExpandCommand(&realExpand); }
    void endInstaller() {
        // Ending the forms can leave deletions queued; running them here lets a test start another
        // installation without old windows.
        platform::forms().end();
        platform::testing::processDeferredDeletes();
    }

    platform::ExpandProgram realExpand{QStringLiteral(VANTREL_BIN_DIR "/expand")};
};
