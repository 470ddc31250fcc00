// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRgb>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The interactive Windows 95 facilities the programs use, each behind one small interface with
// a desktop implementation and a recording fake (platform/testing), so that every window can
// be driven headless and every timer fired in virtual time.
namespace platform {

// One OK button, the exclamation icon, captioned with the program's title.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual void show(const QString& text) = 0;
};

class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void beep() = 0;
};

enum class WindowStyle { Hidden, NormalWithFocus };

// Starts programs without waiting for them and never through a shell.
class Launcher {
public:
    virtual ~Launcher() = default;
    virtual void startProgram(const QString& program, const QStringList& arguments, WindowStyle style) = 0;
    // The "start" command: hands a DOS path, a mailto: link or a web address to the program
    // associated with it (".hlp" documents go to the layer's help viewer).
    virtual void start(const QString& target) = 0;
};

// A repeating tick source behind the Timer control.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::unique_ptr<ClockTimer> createTimer(std::function<void()> tick) = 0;
};

// What the common-dialog control asks of the platform's open and save dialogs.
struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString title;        // empty: the platform's default
    QString filter;       // "desc|pattern|desc|pattern", patterns separated by ';'
    int filterIndex = 1;  // 1-based
    QString fileName;     // preset name, may hold wildcards
    // Asked of each name the user takes, before anything else (the question before a file is
    // replaced among it): a reason refuses the name, the dialog shows it and stays open.
    std::function<std::optional<QString>(const QString& chosen)> refusal;
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen full path, or nothing when the user cancelled.
    virtual std::optional<QString> show(const FileDialogRequest& request) = 0;
};

// What the common-dialog control asks of the platform's colour dialog.
struct ColourDialogRequest {
    QRgb colour = 0;  // the colour the dialog starts from
};

class ColourDialogs {
public:
    virtual ~ColourDialogs() = default;
    // The chosen colour, opaque, or nothing when the user cancelled.
    virtual std::optional<QRgb> show(const ColourDialogRequest& request) = 0;
};

struct Services {
    MessageBoxes* messageBoxes = nullptr;
    Beeper* beeper = nullptr;
    Launcher* launcher = nullptr;
    Clock* clock = nullptr;
    FileDialogs* fileDialogs = nullptr;
    ColourDialogs* colourDialogs = nullptr;
};

// The services in force; tests install fakes.
Services& services();
void installServices(const Services& replacement);

// The desktop implementations of everything but the file and colour dialogs (their code is the
// comdlg32.ocx module); they live for the whole process.
void installDesktopServices();

// The program's title: the caption of message boxes that give no title of their own. Kept as
// the application name, because Qt appends a display name to every window title.
QString programTitle();

// The program-wide help file (App.HelpFile); the program sets its built-in path at start.
QString helpFile();
void setHelpFile(const QString& path);

// Shorthands used by the windows.
void messageBox(const QString& text);
void beep();

}  // namespace platform
