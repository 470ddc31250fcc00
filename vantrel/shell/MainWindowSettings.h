// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vantrel/state/MainSettings.h"

#include <QString>

// The main window's settings in the per-user store: the two directories and the first-run flag,
// kept as texts exactly as typed or stored. Each starts as the configuration window's initial text.
namespace vantrel::shell {

struct MainWindowSettings {
    QString windowsDirectory = QString::fromLatin1(state::settings::kDefaultWindowsDirectory);
    QString programDirectory = QString::fromLatin1(state::settings::kDefaultProgramDirectory);
    QString firstRun = QString::fromLatin1(state::settings::kDefaultFirstRun);  // only "true" is one
};

// In one reading of the store; an absent key keeps its initial text. A store that cannot be read
// is a platform::Failure.
MainWindowSettings readMainWindowSettings();
// The configuration window's Accept, in one rewrite of the store.
void writeMainWindowSettings(const MainWindowSettings& settings);
// A drive that moved the program directory onto another letter.
void writeProgramDirectory(const QString& folder);

}  // namespace vantrel::shell
