// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The program's shared state, which the main window holds in its labels: the selected path, the
// Windows and program directory settings and the first-run flag. The other windows reach it here,
// so that none of them depends on the main window itself.
namespace vantrel::state {

class MainWindowState {
public:
    virtual QString selectedPath() const = 0;
    virtual bool hasSelection() const = 0;
    // Makes a picture the selection, which runs the main window's selection steps.
    virtual void selectPath(const QString& path) = 0;
    virtual QString windowsDirectory() const = 0;
    virtual void setWindowsDirectory(const QString& folder) = 0;
    virtual QString programDirectory() const = 0;
    virtual void setProgramDirectory(const QString& folder) = 0;
    virtual bool isFirstRun() const = 0;
    virtual void setFirstRun(bool firstRun) = 0;

protected:
    MainWindowState() = default;
    ~MainWindowState() = default;
    MainWindowState(const MainWindowState&) = default;
    MainWindowState& operator=(const MainWindowState&) = default;
};

// What the selected path says while no picture is selected.
QString selectionPrompt();

// The main window's state, the window loaded first when it is not open.
MainWindowState& mainWindow();
// Shows the main window and brings it to the front.
void showMainWindow();

}  // namespace vantrel::state
