// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/shell/MainWindowSettings.h"

#include "platform/settings/SettingsStore.h"

namespace vantrel::shell {

namespace {

namespace names = state::settings;

// Turns the main window's settings into texts in one section of the user's store and back. Each
// function opens the store for itself. The program directory has one key constant for reading and
// another for writing.
platform::SettingsStore store() { return platform::SettingsStore::forUser(); }

}  // namespace

MainWindowSettings readMainWindowSettings() {
    const platform::SettingsSection stored = store().readSection(names::kApplication, names::kSection);
    // The fallback works per key: with just the first-run flag absent, both directories still come
    // from the store.
    const auto text = [&](const char* key, const QString& initial) {
        return QString::fromStdString(stored.read(key, initial.toStdString()));
    };
    const MainWindowSettings initial;
    return {
        .windowsDirectory = text(names::kWindowsDirectory, initial.windowsDirectory),
        .programDirectory = text(names::kProgramDirectoryRead, initial.programDirectory),
        .firstRun = text(names::kFirstRun, initial.firstRun),
    };
}

void writeMainWindowSettings(const MainWindowSettings& settings) {
    store().write(names::kApplication, names::kSection,
                  {
                      {names::kWindowsDirectory, settings.windowsDirectory.toStdString()},
                      {names::kProgramDirectoryWritten, settings.programDirectory.toStdString()},
                      {names::kFirstRun, settings.firstRun.toStdString()},
                  });
}

// Hands over this one key, so a change of drive letter passes on neither the Windows directory nor
// the flag.
void writeProgramDirectory(const QString& folder) {
    store().write(names::kApplication, names::kSection, names::kProgramDirectoryWritten,
                  folder.toStdString());
}

}  // namespace vantrel::shell
